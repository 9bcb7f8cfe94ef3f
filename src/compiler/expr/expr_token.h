// The decoded tokens of an expression and the list that holds them; their
// written form is described in expression.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/short_str.h"

// Which items the source form of an F token has (see formHasItem).
enum FormItems : std::uint8_t {
  kFormHasV = 1,  // a variable template: the load can go to either register
  kFormHasC = 2,  // a constant stop: the form computes through #A
  kFormHasE = 4,  // two run-time arguments divided, as in MEMSUM
};

// One decoded token. A constant's text and a form's arguments stand in the
// list's text store, at textStart.
struct ExprToken {
  char code = 0;            // the letter of the written form
  bool complement = false;  // V, F and b: the flag "N"
  std::uint8_t number = 0;  // V: the variable, F: the form
  std::uint8_t items = 0;   // F: FormItems of the form
  std::uint32_t textStart = 0;
  std::uint32_t textSize = 0;

  bool loadsB() const { return code >= 'A' && code <= 'Z'; }
  bool isConstant() const { return code == 'K' || code == 'k'; }
  bool isForm() const { return code == 'F' || code == 'f'; }
  // Constants and variables always, forms only with a v item.
  bool isSwitchableLoad() const {
    return isConstant() || code == 'V' || code == 'v' || (isForm() && (items & kFormHasV) != 0);
  }
  // A variable or value-source form (not a constant).
  bool isRunTimeOperand() const { return code == 'V' || code == 'v' || isForm(); }
  // Loads #A or leaves something else there: the multiplication and
  // division leave their second result, and a form with a constant stop
  // computes through #A.
  bool overwritesA() const {
    if (code == '*' || code == '/' || code == 'L' || code == 'M' || code == 'p' || code == 'f' || code == 'k' ||
        code == 'v')
      return true;
    return code == 'F' && (items & kFormHasC) != 0;
  }
  // Whether #A holds another value after the token: the exchange moves #B
  // there.
  bool changesA() const { return code == 'E' || overwritesA(); }
};

struct ExprTokens {
  static constexpr int kCapacity = 30;
  static constexpr std::size_t kTokenLength = 30;

  int count = 0;
  std::array<ExprToken, kCapacity + 1> tokens;  // numbered from 1
  // The texts of constants and form arguments, appended as tokens are made
  // and kept until the list is cleared.
  std::string texts;

  void clear() {
    count = 0;
    texts.clear();
  }
  const ExprToken& operator[](int n) const { return tokens[static_cast<std::size_t>(n)]; }
  ExprToken& operator[](int n) { return tokens[static_cast<std::size_t>(n)]; }

  // A constant's text or a form's arguments (",a,b").
  std::string_view text(const ExprToken& token) const {
    return std::string_view(texts).substr(token.textStart, token.textSize);
  }
  // Stores `text` for a new token; `text` must not stand in the store.
  void storeText(ExprToken& token, std::string_view text);
  // A constant token (code 'K' or 'k') with this text.
  ExprToken constant(char code, std::string_view text);
  // The length of the token's written form.
  static std::size_t writtenSize(const ExprToken& token) {
    if (token.code == 'V' || token.code == 'v' || token.isForm()) {
      return 2 + (token.number >= 10 ? 2 : 1) + (token.isForm() ? token.textSize : 0);
    }
    return 1 + (token.isConstant() ? token.textSize : 0);
  }
  // The written form of token n.
  ShortStr written(int n) const;
};

// The same load into the other register.
inline ExprToken switchLoad(ExprToken token) {
  token.code = static_cast<char>(token.code >= 'a' && token.code <= 'z' ? token.code - 32 : token.code + 32);
  return token;
}
