/*
 * Appends token texts to the list's shared store and rebuilds a token's written form from its
 * fields and that store.
 */
#include "compiler/expr/expr_token.h"

#include "platform/text.h"

void ExprTokens::storeText(ExprToken& token, std::string_view text) {
  // Taken before the append, so it marks where the new text begins.
  token.textStart = static_cast<std::uint32_t>(texts.size());
  token.textSize = static_cast<std::uint32_t>(text.size());
  texts += text;
}

ExprToken ExprTokens::constant(char code, std::string_view text) {
  ExprToken token{code};
  storeText(token, text);
  return token;
}

ShortStr ExprTokens::written(int n) const {
  const ExprToken& token = (*this)[n];
  ShortStr out(1, token.code);
  if (token.code == 'V' || token.code == 'v' || token.isForm()) {
    // The blank keeps the number in third place: "V 5", "VN12".
    out += token.complement ? 'N' : ' ';
    out += wordToText(token.number).view();
  }
  if (token.isConstant() || token.isForm()) out += text(token);
  return out;
}
