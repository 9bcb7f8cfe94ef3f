#include "compiler/expr/expression.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>

#include "compiler/expr/constants.h"
#include "compiler/expr/expression_context.h"
#include "compiler/expr/expression_entries.h"
#include "compiler/names/instruction_table.h"
#include "compiler/names/names.h"
#include "platform/cp852.h"
#include "platform/text.h"

namespace {

// A comma, or the end of the statement (its text or a separator).
bool endsExpression(std::string_view text, std::size_t pos) {
  return pos > text.size() || text[pos - 1] == ',' || text[pos - 1] == ':' || text[pos - 1] == '\\';
}

// What the scan of an expression's text has a closer look at: the quote,
// parentheses and ends, and the starts of "#A", "@" and "AD(".
constexpr std::array<bool, 256> kExpressionMarks = [] {
  std::array<bool, 256> marks{};
  for (char ch : std::string_view("\"(),:\\#@")) marks[static_cast<std::uint8_t>(ch)] = true;
  return marks;
}();

// One walk over an expression's text.
struct ExpressionScan {
  // 1-based position of the expression's end: the first comma outside
  // parentheses and quotes, a statement separator outside quotes, or the
  // end of the text.
  std::size_t end = 0;
  // How often "#A" stands in it, quoted or not.
  int registerAs = 0;
  // Whether it has a bit number ("@") or an "AD(" to rewrite.
  bool rewritten = false;
};

ExpressionScan scanExpression(std::string_view text, std::size_t pos) {
  ExpressionScan scan;
  const std::size_t start = pos;
  int depth = 0;
  bool quoted = false;
  for (; pos <= text.size(); ++pos) {
    const char ch = text[pos - 1];
    if (!kExpressionMarks[static_cast<std::uint8_t>(ch)]) continue;
    if (ch == '"') quoted = !quoted;
    // The next character is inside the expression whenever it is an "A".
    if (ch == '#' && pos < text.size() && text[pos] == 'A') ++scan.registerAs;
    if (ch == '@') scan.rewritten = true;
    if (ch == '(' && pos >= start + 2 && text[pos - 3] == 'A' && text[pos - 2] == 'D') scan.rewritten = true;
    if (quoted) continue;
    if (ch == '(') ++depth;
    if (ch == ')') --depth;
    if ((ch == ',' && depth <= 0) || ch == ':' || ch == '\\') break;
  }
  scan.end = pos;
  return scan;
}

// "@n" and "@SYMBOL" become the decimal value of bit n. False on error.
Status rewriteBitNumbers(ExpressionContext& ctx, std::string& region) {
  bool quoted = false;
  for (std::size_t i = 0; i < region.size(); ++i) {
    if (region[i] == '"') quoted = !quoted;
    if (quoted || region[i] != '@') continue;
    std::string_view rest = std::string_view(region).substr(i + 1);
    std::string_view name = leadingName(rest);
    if (name.empty()) continue;
    std::size_t used = name.size();
    int number = -1;
    if (int symbol = ctx.names.symbols.find(name); symbol != 0 && !isDigit(name[0])) {
      std::string_view symbolText = ctx.names.symbols.texts[static_cast<std::size_t>(symbol)].view();
      std::size_t comma = symbolText.find(',');
      std::size_t p = comma == std::string_view::npos ? symbolText.size() + 1 : comma + 2;
      int size = 0;
      std::uint16_t value = ParseNumber(symbolText, p, size);
      if (size > 0) number = value;
    } else {
      std::size_t p = 1;
      int size = 0;
      std::uint16_t value = ParseNumber(rest, p, size);
      if (size > 0) {
        number = value;
        used = p - 1;
      }
    }
    if (number < 0 || number > 15) return reportError(ctx, "chybné pořadí bitu"_cp852);
    std::string value = wordToText(static_cast<std::uint16_t>(1u << number)).str();
    region.replace(i, used + 1, value);
    i += value.size() - 1;
  }
  return Status::success();
}

// The end (0-based, exclusive) of an argument starting at `from`: the next
// comma or closing parenthesis outside nested parentheses and quotes.
std::size_t argumentEnd(std::string_view text, std::size_t from) {
  int depth = 0;
  bool quoted = false;
  for (std::size_t i = from; i < text.size(); ++i) {
    char ch = text[i];
    if (ch == '"') quoted = !quoted;
    if (quoted) continue;
    if (ch == '(') ++depth;
    if (ch == ')') {
      if (depth == 0) return i;
      --depth;
    }
    if (ch == ',' && depth == 0) return i;
  }
  return text.size();
}

// Checks one of the two channel arguments of AD(: "" when it may pass,
// otherwise the word of the message.
std::string_view checkChannel(ExpressionContext& ctx, std::string_view argument) {
  std::size_t p = 1;
  OperandKind kind = kMissing;
  std::uint16_t value = EvalConstOperand(ctx, argument, p, kind);
  if (kind == kMissing) return "chybí"_cp852;
  if ((kind == kByte || kind == kWord) && value > 7) return "chybný"_cp852;
  return "";
}

// AD(p,a,b) reads channel a+8*b; a constant sum becomes its value.
Status rewriteAdArguments(ExpressionContext& ctx, std::string& region) {
  for (std::size_t i = region.find("AD("); i != std::string::npos; i = region.find("AD(", i + 3)) {
    if (i > 0 && isNameChar(static_cast<std::uint8_t>(region[i - 1]))) continue;
    std::size_t pinEnd = argumentEnd(region, i + 3);
    if (pinEnd >= region.size() || region[pinEnd] != ',') continue;
    std::size_t aStart = pinEnd + 1;
    std::size_t aEnd = argumentEnd(region, aStart);
    std::string_view a = std::string_view(region).substr(aStart, aEnd - aStart);
    std::string_view word = checkChannel(ctx, a);
    if (word.empty() && (aEnd >= region.size() || region[aEnd] != ',')) word = "chybí"_cp852;
    if (word.empty()) {
      std::size_t bStart = aEnd + 1;
      std::size_t bEnd = argumentEnd(region, bStart);
      std::string_view b = std::string_view(region).substr(bStart, bEnd - bStart);
      word = checkChannel(ctx, b);
      if (word.empty()) {
        std::string sum = std::string(a) + "+8*" + std::string(b);
        std::size_t p = 1;
        OperandKind kind = kMissing;
        std::uint16_t value = EvalConstOperand(ctx, sum, p, kind);
        if (kind == kByte && p > sum.size()) sum = wordToText(value).str();
        region.replace(aStart, bEnd - aStart, sum);
        continue;
      }
    }
    return reportError(ctx, (ShortStr(word) + " parametr(0;7)").view());
  }
  return Status::success();
}

bool isOperandChar(char ch) { return isNameChar(static_cast<std::uint8_t>(ch)) || ch == '#' || ch == '$' || ch == '%'; }

// The operand run at pos: name characters, "#", "$", "%" and quoted strings;
// a trailing word NOT takes the next word with it.
std::string_view operandRun(std::string_view text, std::size_t pos) {
  std::size_t end = pos;
  for (;;) {
    std::size_t wordStart = end;
    while (end <= text.size()) {
      char ch = text[end - 1];
      if (ch == '"') {
        Scanner quoted(text, end);
        quoted.readQuoted();
        end = quoted.pos();
      } else if (isOperandChar(ch)) {
        ++end;
      } else {
        break;
      }
    }
    const bool endsInNot = end - wordStart == 3 && text.substr(wordStart - 1, 3) == "NOT";
    if (endsInNot && charAt(text, end) == ' ') {
      ++end;
      continue;
    }
    break;
  }
  return text.substr(pos - 1, end - pos);
}

// The text an expression is parsed from: the caller's statement, or a copy
// once the expression has been rewritten in it.
class ParseText {
 public:
  ParseText(std::string_view original, std::string& store) : text_(original), store_(store) {}

  std::string_view view() const { return text_; }
  // Replaces [from, from + count) of the text (0-based) with `with`.
  void replace(std::size_t from, std::size_t count, std::string_view with) {
    if (!owned_) {
      store_.assign(text_);
      owned_ = true;
    }
    store_.replace(from, count, with);
    text_ = store_;
  }
  // Takes a rewritten text in place of the original.
  void adopt(std::string_view original, std::size_t from, std::size_t to, const std::string& region) {
    store_.assign(original.substr(0, from));
    store_ += region;
    store_ += original.substr(std::min(to, original.size()));
    owned_ = true;
    text_ = store_;
  }

 private:
  std::string_view text_;
  std::string& store_;
  bool owned_ = false;
};

class Parser {
 public:
  Parser(ExpressionContext& ctx, ParseText& text, ExprEntries& entries)
      : ctx_(ctx), text_(text), entries_(entries), tokens_(ctx.expr.tokens) {
    entries_.count = 0;
  }

  // Parses from pos; entries_ gets the operands. pos is left at the end.
  Status parse(std::size_t& pos);
  ExprEntries& entries() { return entries_; }
  // How many constant entries were made.
  int constants() const { return constants_; }

 private:
  Status fail(std::string_view message) { return reportError(ctx_, message); }
  Status addEntry(char op, const ExprToken& token) {
    if (entries_.count >= kMaxExprEntries) return fail("příliš dlouhý tvar"_cp852);
    entries_[entries_.count++] = ExprEntry{op, token};
    return Status::success();
  }
  Status addConstant(char op, std::string_view text) {
    ++constants_;
    return addEntry(op, tokens_.constant('K', text));
  }
  Status addVariable(char op, bool complement, int number) {
    return addEntry(op, ExprToken{'V', complement, static_cast<std::uint8_t>(number)});
  }
  Status parseOperand(char op, std::size_t& pos);
  Status parseForm(char op, bool complement, int form, std::size_t& pos);
  Status parseNumberedVariable(char op, bool complement, std::string_view core, std::size_t& pos, std::size_t runSize);
  Status parseNamed(char op, bool complement, std::string_view run, std::size_t corePos, std::size_t& pos);
  Status divideArguments(std::size_t pos);

  ExpressionContext& ctx_;
  ParseText& text_;
  ExprEntries& entries_;
  ExprTokens& tokens_;
  bool sawRegisterB_ = false;
  int constants_ = 0;
  // Whether the next operand may carry a sign of its own.
  bool signAllowed_ = true;
};

Status Parser::parse(std::size_t& pos) {
  // Forms with two run-time arguments rewrite the text while it is parsed,
  // so it is read afresh after every operand.
  while (pos <= text_.view().size() && text_.view()[pos - 1] == ' ') ++pos;
  if (endsExpression(text_.view(), pos)) return fail("schází definice"_cp852);
  while (ctx_.ok()) {
    const std::string_view text = text_.view();
    while (charAt(text, pos) == ' ') ++pos;
    if (endsExpression(text, pos)) break;
    if (text[pos - 1] == ')') {
      if (!addEntry(')', ExprToken{')'})) return Status::failure();
      ++pos;
      signAllowed_ = false;
      continue;
    }
    char op = 0;
    if (signAllowed_) {
      if (charAt(text, pos) == '+' || charAt(text, pos) == '-') op = text[pos++ - 1];
      if (op == 0) op = '+';
    } else {
      op = readOperator(text, pos, Operators::kExpression);
      if (op == 0) {
        return fail((ShortStr("chybný operátor \""_cp852) + text.substr(pos - 1, 1) + "\"").view());
      }
    }
    while (charAt(text, pos) == ' ') ++pos;
    if (pos > text.size()) return fail("chybný zápis čísla"_cp852);
    if (!parseOperand(op, pos)) return Status::failure();
  }
  return ctx_.status();
}

Status Parser::parseOperand(char op, std::size_t& pos) {
  const std::string_view text = text_.view();
  signAllowed_ = false;
  if (charAt(text, pos) == '(') {
    ++pos;
    signAllowed_ = true;
    return addEntry(op, ExprToken{'('});
  }
  std::string_view run = operandRun(text, pos);
  // Leading words NOT complement the operand.
  bool complement = false;
  std::string_view core = run;
  if (run.starts_with('N')) {
    if (run == "NOT" && charAt(text, pos + 3) == '(') {
      pos += 4;
      signAllowed_ = true;
      return addEntry(op, ExprToken{'(', true});
    }
    complement = run.starts_with("NOT ");
    while (core.starts_with("NOT ")) core.remove_prefix(4);
  }
  const std::size_t corePos = pos + (run.size() - core.size());
  if (core.empty() || isDigit(core[0]) || core[0] == '$' || core[0] == '%') {
    pos += run.size();
    return addConstant(op, run);
  }
  if (core.starts_with("#B") && core.size() == 2) {
    if (sawRegisterB_) return fail("\"#B\" nelze použít vícekrát v jednom tvaru"_cp852);
    sawRegisterB_ = true;
    pos += run.size();
    return addEntry(op, ExprToken{'b', complement});
  }
  if (core[0] == '#' && core.size() > 1 && isDigit(core[1])) {
    return parseNumberedVariable(op, complement, core, pos, run.size());
  }
  return parseNamed(op, complement, run, corePos, pos);
}

// #n: variable n.
Status Parser::parseNumberedVariable(char op, bool complement, std::string_view core, std::size_t& pos,
                                     std::size_t runSize) {
  std::size_t p = 2;
  int size = 0;
  std::uint16_t number = ParseNumber(core, p, size);
  // Numbers past the variables would emit another instruction's code.
  if (size == 0 || p <= core.size() || number >= VariableTable::kCount) {
    return fail("chybný index proměnné(0;23)"_cp852);
  }
  pos += runSize;
  return addVariable(op, complement, number);
}

// A name from `corePos`: a source form, a variable, or a constant (a named
// one, or a label the second pass fills in).
Status Parser::parseNamed(char op, bool complement, std::string_view run, std::size_t corePos, std::size_t& pos) {
  const std::string_view core = run.substr(corePos - pos);
  std::size_t formPos = corePos;
  int form = ctx_.table.findSourceForm(text_.view(), formPos);
  if (form != InstructionTable::kSourceEnd) {
    pos = formPos;
    return parseForm(op, complement, form, pos);
  }
  std::size_t variablePos = 1;
  int variable = LookupVariable(ctx_, core, variablePos);
  pos += run.size();
  if (ctx_.names.variables.isNamed(variable) && variablePos > core.size()) return addVariable(op, complement, variable);
  return addConstant(op, run);
}

Status Parser::parseForm(char op, bool complement, int form, std::size_t& pos) {
  const InstructionForm& entry = ctx_.table.sourceForm(form);
  ExprToken token{'F', complement, static_cast<std::uint8_t>(form)};
  for (auto [letter, item] : {std::pair{'v', kFormHasV}, {'c', kFormHasC}, {'e', kFormHasE}}) {
    if (formHasItem(ctx_.table, form, letter)) token.items |= item;
  }
  // The constant arguments follow one another in the text store.
  token.textStart = static_cast<std::uint32_t>(tokens_.texts.size());
  auto finish = [&] { token.textSize = static_cast<std::uint32_t>(tokens_.texts.size() - token.textStart); };
  const bool parenthesized = entry.parenthesized();
  bool firstArgument = true;
  bool groupOpened = false;
  // The first item is the opcode.
  for (std::size_t i = 1; i < entry.items.size(); ++i) {
    const char letter = entry.items[i].text.empty() ? 0 : entry.items[i].text[0];
    if (letter == 'c') break;
    std::string_view text = text_.view();
    if (!firstArgument) {
      if (charAt(text, pos) == ')') break;  // the remaining constant items take their defaults
      if (charAt(text, pos) != ',') return fail("schází \",\" nebo \")\""_cp852);
      ++pos;
    }
    firstArgument = false;
    if (letter == 'r' || letter == 'e') {
      if (letter == 'e' && !divideArguments(pos)) return Status::failure();
      finish();
      if (!addEntry(op, token)) return Status::failure();
      groupOpened = true;
      signAllowed_ = true;
      return addEntry('(', ExprToken{'('});
    }
    std::size_t end = argumentEnd(text, pos - 1);
    tokens_.texts += ',';
    tokens_.texts += text.substr(pos - 1, end - (pos - 1));
    pos = end + 1;
  }
  if (parenthesized && !groupOpened) {
    if (charAt(text_.view(), pos) != ')') return fail("schází \",\" nebo \")\""_cp852);
    ++pos;
  }
  finish();
  return addEntry(op, token);
}

// (a)/(b) for the arguments a,b at `pos`: the first argument ends in #B,
// the second in #A.
Status Parser::divideArguments(std::size_t pos) {
  const std::string_view text = text_.view();
  std::size_t aEnd = argumentEnd(text, pos - 1);
  if (aEnd >= text.size() || text[aEnd] != ',') return fail("schází \",\" nebo \")\""_cp852);
  std::size_t bEnd = argumentEnd(text, aEnd + 1);
  std::string divided = "(";
  divided += text.substr(pos - 1, aEnd - (pos - 1));
  divided += ")/(";
  divided += text.substr(aEnd + 1, bEnd - aEnd - 1);
  divided += ")";
  text_.replace(pos - 1, bEnd - (pos - 1), divided);
  return ctx_.status();
}

bool isAdditive(char op) { return op == '+' || op == '-' || op == ')'; }

// The constant `entry` added to the constant `target` as one text; false
// when the sum would be too long and both stay.
bool mergeConstant(ExprTokens& tokens, ExprEntry& target, const ExprEntry& entry) {
  // A merged text longer than this is left as two constants: with the
  // letter K in front it stays below 24 characters.
  constexpr std::size_t kLongestMerged = 22;
  const std::string_view targetText = tokens.text(target.token);
  const std::string_view entryText = tokens.text(entry.token);
  const bool negated = target.op == '-';
  if ((negated ? 1 : 0) + targetText.size() + 1 + entryText.size() > kLongestMerged) return false;
  std::array<char, kLongestMerged> merged;
  char* out = merged.data();
  if (negated) *out++ = '-';
  out = std::copy(targetText.begin(), targetText.end(), out);
  *out++ = entry.op == '-' ? '-' : '+';
  out = std::copy(entryText.begin(), entryText.end(), out);
  tokens.storeText(target.token, std::string_view(merged.data(), static_cast<std::size_t>(out - merged.data())));
  if (negated) target.op = '+';
  return true;
}

// Additive constants of one group are summed into the first of them.
void foldConstants(ExprTokens& tokens, ExprEntries& entries) {
  // Folded in place, the kept entries moving down over the merged ones: every
  // expression passes here. An expression opens fewer groups than it has
  // entries, so the levels fit.
  std::array<long, kMaxExprEntries + 1> firstOfLevel;
  std::size_t level = 0;
  firstOfLevel[0] = -1;
  std::size_t kept = 0;
  auto keep = [&](std::size_t i) {
    if (kept != i) entries[kept] = entries[i];
    ++kept;
  };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ExprEntry& entry = entries[i];
    if (entry.opensGroup()) {
      keep(i);
      assert(level + 1 < firstOfLevel.size());
      firstOfLevel[++level] = -1;
      continue;
    }
    if (entry.closesGroup()) {
      keep(i);
      if (level > 0) --level;
      continue;
    }
    const bool additive =
        entry.token.code == 'K' && isAdditive(entry.op) && (i + 1 == entries.size() || isAdditive(entries[i + 1].op));
    if (!additive) {
      keep(i);
      continue;
    }
    long& first = firstOfLevel[level];
    if (first < 0) {
      first = static_cast<long>(kept);
      keep(i);
      continue;
    }
    if (!mergeConstant(tokens, entries[static_cast<std::size_t>(first)], entry)) keep(i);
  }
  entries.count = kept;
}

}  // namespace

bool formHasItem(const InstructionTable& table, int number, char letter) {
  if (number < 0 || number >= InstructionTable::kSourceEnd) return false;
  return table.sourceForm(number).has(letter);
}

Status AppendToken(ExpressionContext& ctx, const ExprToken& token) {
  ExprTokens& tokens = ctx.expr.tokens;
  if (tokens.count >= ExprTokens::kCapacity || tokens.writtenSize(token) > ExprTokens::kTokenLength) {
    return reportError(ctx, "příliš dlouhý tvar"_cp852);
  }
  tokens[++tokens.count] = token;
  return ctx.status();
}

Status AppendToken(ExpressionContext& ctx, std::string_view token) {
  ExprTokens& tokens = ctx.expr.tokens;
  if (tokens.count >= ExprTokens::kCapacity || token.size() > ExprTokens::kTokenLength) {
    return reportError(ctx, "příliš dlouhý tvar"_cp852);
  }
  const char code = token.empty() ? '\0' : token[0];
  tokens[++tokens.count] = code == 'K' || code == 'k' ? tokens.constant(code, token.substr(1)) : ExprToken{code};
  return ctx.status();
}

Status CompileExpression(ExpressionContext& ctx, std::string_view original, std::size_t& pos) {
  if (!ctx.ok()) return Status::failure();
  while (charAt(original, pos) == ' ') ++pos;
  const ExpressionScan scan = scanExpression(original, pos);
  const std::size_t end = scan.end;
  const std::string_view region = original.substr(std::min(pos - 1, original.size()), end - pos);
  // "#A" may only stand alone, at the start.
  const bool startsWithA = region.starts_with("#A");
  if (scan.registerAs > (startsWithA ? 1 : 0)) {
    pos = original.size() + 1;
    return reportError(ctx, "registr #A takto nelze použít!"_cp852);
  }
  if (startsWithA) {
    pos += 2;
    return AppendToken(ctx, "E");
  }
  // Bit numbers and AD( arguments are rewritten in a copy of the text;
  // positions behind them are moved back by the growth when pos is handed
  // back.
  ParseText text(original, ctx.expr.parsedText);
  if (original.size() > pos + 4 && scan.rewritten) {
    std::string rewritten(region);
    if (!rewriteBitNumbers(ctx, rewritten) || !rewriteAdArguments(ctx, rewritten)) return Status::failure();
    text.adopt(original, pos - 1, end - 1, rewritten);
  }
  std::size_t p = pos;
  Parser parser(ctx, text, ctx.expr.parsedEntries);
  if (!parser.parse(p)) return Status::failure();
  const long growth = static_cast<long>(text.view().size()) - static_cast<long>(original.size());
  pos = std::max(pos, static_cast<std::size_t>(std::max(1L, static_cast<long>(p) - growth)));
  ExprEntries& entries = parser.entries();
  // Summing takes two constants.
  if (parser.constants() > 1) foldConstants(ctx.expr.tokens, entries);
  return OrderEntries(ctx, entries, 0, entries.size());
}
