#include "compiler/control_flow.h"

#include <array>
#include <iterator>
#include <string>

#include "compiler/assignments.h"
#include "compiler/compile_context.h"
#include "compiler/expr/constants.h"
#include "compiler/expr/expression.h"
#include "compiler/expr/operand_encoder.h"
#include "compiler/io_statements.h"
#include "compiler/names/instruction_table.h"
#include "compiler/names/names.h"
#include "compiler/shared/emitter.h"
#include "compiler/statement_compiler.h"
#include "platform/cp852.h"
#include "platform/text.h"

namespace {

constexpr std::uint8_t kConditionalJump = 64;
constexpr std::uint8_t kInvert = 16;
constexpr std::uint8_t kLess = 1;
constexpr std::uint8_t kEqual = 4;
constexpr std::uint8_t kGreaterOrEqual = 17;
constexpr std::uint8_t kNotEqual = 20;

bool isDigits(std::string_view text) {
  return !text.empty() && text.size() <= 5 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool isBLoadWithVariant(const ExprToken& token) { return token.loadsB() && token.isSwitchableLoad(); }

// Whether the constant token is written as exactly a number, and which: a
// number above 65535 is no value here either, but a name that the second
// pass does not know.
bool writtenNumber(CompileContext& ctx, const ExprToken& token, std::uint32_t& value) {
  const std::string_view text = ctx.expr.tokens.text(token);
  if (!token.isConstant() || !isDigits(text)) return false;
  std::size_t pos = 1;
  OperandKind kind = kMissing;
  value = EvalConstOperand(ctx, text, pos, kind);
  return kind == kByte || kind == kWord;
}

void removeToken(ExprTokens& tokens, int n) {
  for (int k = n; k < tokens.count; ++k) tokens[k] = tokens[k + 1];
  --tokens.count;
}

// The two shortening rules for the tail "c, E, -" (rule A) and
// "E, c, -" (rule B) of a comparison.
void shortenComparison(CompileContext& ctx, std::uint8_t& code) {
  ExprTokens& tokens = ctx.expr.tokens;
  const bool equality = code == kEqual || code == kNotEqual;
  int n = tokens.count;
  if (n >= 3 && tokens[n - 1].code == 'E') {
    ExprToken& c = tokens[n - 2];
    if (equality) {
      if (isBLoadWithVariant(c)) {
        c = switchLoad(c);
        removeToken(tokens, n - 1);
      }
    } else if (std::uint32_t v = 0; writtenNumber(ctx, c, v)) {
      const bool big = c.code == 'K';
      if (big ? v > 0 : v < 65535) {
        c = tokens.constant(c.code, wordToText(static_cast<std::uint16_t>(big ? v - 1 : v + 1)).view());
        removeToken(tokens, n - 1);
        code ^= kInvert;
      }
    }
  }
  n = tokens.count;
  if (n >= 3 && tokens[n - 2].code == 'E') {
    ExprToken& c = tokens[n - 1];
    if (equality) {
      if (isBLoadWithVariant(c)) {
        c = switchLoad(c);
        removeToken(tokens, n - 2);
      }
    } else if (std::uint32_t v = 0; writtenNumber(ctx, c, v)) {
      // "E, K v" tests v against R, the value that was in #B: v < R holds
      // when R >= v + 1, so "k v+1" is tested against R with the opposite
      // code. "E, k v" tests P, the value that was in #A, against v: P < v
      // holds when v - 1 >= P. 65535 < R and P < 0 never hold; they keep
      // the exchange.
      const bool big = c.code == 'K';
      if (big ? v < 65535 : v > 0) {
        c = tokens.constant(big ? 'k' : 'K', wordToText(static_cast<std::uint16_t>(big ? v + 1 : v - 1)).view());
        removeToken(tokens, n - 2);
        code ^= kInvert;
      }
    }
  }
}

// A comparison operator; `at` is where it stands in the condition.
struct Comparison {
  std::string_view text;
  std::uint8_t code = 0;
  bool exchange = false;
  std::size_t at = std::string_view::npos;
};

// The operators in ruling order: the first of them that occurs anywhere in a
// condition is its comparison.
enum ComparisonIndex { kNotEqualAt, kGreaterOrEqualAt, kLessOrEqualAt, kGreaterAt, kEqualAt, kLessAt };
constexpr Comparison kComparisons[] = {{"<>", kNotEqual, false},      {">=", kGreaterOrEqual, false},
                                       {"<=", kGreaterOrEqual, true}, {">", kLess, true},
                                       {"=", kEqual, false},          {"<", kLess, false}};

// The comparison of `condition` at its first place; `at` is npos when the
// condition has none. One walk notes where each operator occurs first.
Comparison findComparison(std::string_view condition) {
  std::array<std::size_t, std::size(kComparisons)> first;
  first.fill(std::string_view::npos);
  auto note = [&](ComparisonIndex k, std::size_t i) {
    if (first[k] == std::string_view::npos) first[k] = i;
  };
  for (std::size_t i = 0; i < condition.size(); ++i) {
    const char next = i + 1 < condition.size() ? condition[i + 1] : '\0';
    switch (condition[i]) {
      case '<':
        note(kLessAt, i);
        if (next == '>') note(kNotEqualAt, i);
        if (next == '=') note(kLessOrEqualAt, i);
        break;
      case '>':
        note(kGreaterAt, i);
        if (next == '=') note(kGreaterOrEqualAt, i);
        break;
      case '=':
        note(kEqualAt, i);
        break;
      default:
        break;
    }
  }
  for (std::size_t k = 0; k < first.size(); ++k) {
    if (first[k] == std::string_view::npos) continue;
    Comparison found = kComparisons[k];
    found.at = first[k];
    return found;
  }
  return {};
}

// Compiles one operand of a comparison; characters left in it are an error.
Status compileComparisonOperand(CompileContext& ctx, std::string_view operand) {
  std::size_t pos = 1;
  if (!CompileExpression(ctx, operand, pos)) return Status::failure();
  if (pos <= operand.size() && operand.substr(pos - 1).find_first_not_of(' ') != std::string_view::npos) {
    return reportError(ctx, "znak(y) bez významu"_cp852);
  }
  return Status::success();
}

// A variable, a value-source form or #B: a value that only the module knows.
bool hasRunTimeToken(const ExprTokens& tokens) {
  for (int k = 1; k <= tokens.count; ++k) {
    if (tokens[k].isRunTimeOperand() || tokens[k].code == 'b') return true;
  }
  return false;
}

// A jump's target address at `pos`: its word, or a reference to it.
Status emitJumpTarget(CompileContext& ctx, std::string_view text, std::size_t& pos, std::string_view malformed) {
  const std::size_t start = pos;
  OperandKind kind = kMissing;
  const std::uint16_t target = EvalConstOperand(ctx, text, pos, kind);
  if (kind == kMissing) return reportError(ctx, "schází adresa"_cp852);
  if (kind == kMalformed) return reportError(ctx, malformed);
  if (kind == kUnknownName) return EmitForwardRef(ctx, textFrom(text, start).substr(0, pos - start));
  return EmitWord(ctx, target);
}

// The bits one BRANCH item tests ("04", "/4" for a clear bit): the test
// codes. Bits 4 to 7 are tested on the upper half.
Status emitBranchTest(CompileContext& ctx, std::string_view S, std::size_t& pos) {
  std::uint8_t base = kConditionalJump;
  if (charAt(S, pos) == '/') {
    base = 80;
    ++pos;
  }
  unsigned mask = 0;
  bool low = false;
  bool high = false;
  for (; pos < S.size() && charAt(S, pos) != ' ' && charAt(S, pos) != ','; ++pos) {
    const char digit = charAt(S, pos);
    if (digit < '0' || digit > '7') return reportError(ctx, "chybný bit (0;7)"_cp852);
    (digit < '4' ? low : high) = true;
    mask |= 1u << (digit - '0');
  }
  if (low && high) return reportError(ctx, "test bitu 0az3 nelze kombinovat s testem bitu 4az7"_cp852);
  if (high) {
    if (!EmitCode(ctx, 7)) return Status::failure();
    mask >>= 4;
  }
  if (charAt(S, pos) != ',' && charAt(S, pos) != ' ') return reportError(ctx, "schází adresa"_cp852);
  return EmitCode(ctx, static_cast<std::uint8_t>(base + mask));
}

// THEN GOTO target: the jump itself, then the target; the statement takes
// the rest of the line.
Status compileThenGoto(CompileContext& ctx, std::uint8_t jump, std::size_t gotoColumn) {
  StatementState& statement = ctx.statement;
  const ShortStr& line = ctx.lines.line;
  std::size_t lineEnd = line.size() + 1;
  for (std::size_t pos = statement.endColumn; pos <= line.size(); ++pos) {
    if (charAt(line, pos) == '\'' || charAt(line, pos) == '`') {
      lineEnd = pos;
      break;
    }
  }
  std::string_view rest;
  if (statement.endColumn <= line.size())
    rest = line.view().substr(statement.endColumn - 1, lineEnd - statement.endColumn);
  while (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
  // The separator that preprocessing put at the end is not part of the text.
  while (!rest.empty() && (rest.back() == '\\' || rest.back() == ' ')) rest.remove_suffix(1);
  statement.listingText += " ";
  statement.listingText += rest;
  if (!EmitCode(ctx, jump)) return Status::failure();
  std::size_t pos = gotoColumn + 5;
  if (!emitJumpTarget(ctx, line, pos, "chybný zápis čísla"_cp852)) return Status::failure();
  statement.endColumn = static_cast<std::uint16_t>(lineEnd);
  statement.PreviousStatement = statement.text;
  return finishLineEnd(ctx, pos);
}

// After the condition's code: the jump over the rest of the line or, with
// THEN GOTO, to the target.
Status compileThen(CompileContext& ctx, std::uint8_t jump) {
  StatementState& statement = ctx.statement;
  const ShortStr& line = ctx.lines.line;
  std::size_t pos = statement.endColumn;
  while (charAt(line, pos) == ' ' || charAt(line, pos) == ':' || charAt(line, pos) == '\\') ++pos;
  if (line.view().substr(pos - 1 < line.size() ? pos - 1 : line.size(), 4) == "GOTO") {
    return compileThenGoto(ctx, jump, pos);
  }
  if (!EmitCode(ctx, static_cast<std::uint8_t>(jump ^ kInvert))) return Status::failure();
  if (!EmitForwardRef(ctx, LocalLabelName(statement.LocalLabelCounter).view())) return Status::failure();
  statement.PendingLineLabel = true;
  return finishStatement(ctx, statement.text.size() + 1);
}

// IF target,bit=value THEN: the target read, then the jump on its bit.
Status compileBitCondition(CompileContext& ctx, std::string_view condition) {
  BitForm form;
  if (!readBitForm(ctx, condition, true, form)) return Status::failure();
  if (form.target == BitForm::Target::Append) {
    std::size_t pos = 1;
    if (!CompileExpression(ctx, condition, pos)) return Status::failure();
    if (!GenerateExpression(ctx, ctx.statement.stackDepth)) return Status::failure();
  } else if (form.target == BitForm::Target::ReadWrite && !EmitCode(ctx, form.readCode)) {
    return Status::failure();
  }
  return compileThen(ctx, static_cast<std::uint8_t>(kConditionalJump + form.bit + 16 * form.value));
}

// A comparison of two values known now: whether it holds.
Status constantConditionHolds(CompileContext& ctx, std::string_view left, std::string_view comparison,
                              std::string_view right, bool& holds) {
  OperandKind leftKind = kMissing;
  OperandKind rightKind = kMissing;
  std::size_t leftPos = 1;
  std::size_t rightPos = 1;
  const std::uint16_t a = EvalConstOperand(ctx, left, leftPos, leftKind);
  const std::uint16_t b = EvalConstOperand(ctx, right, rightPos, rightKind);
  if ((leftKind != kByte && leftKind != kWord) || (rightKind != kByte && rightKind != kWord)) {
    return reportError(ctx, (ShortStr(left) + "  neznámé jméno"_cp852).view());
  }
  if (comparison == "<>")
    holds = a != b;
  else if (comparison == ">=")
    holds = a >= b;
  else if (comparison == "<=")
    holds = a <= b;
  else if (comparison[0] == '>')
    holds = a > b;
  else if (comparison[0] == '=')
    holds = a == b;
  else
    holds = a < b;
  return ctx.status();
}

}  // namespace

Status compileIf(CompileContext& ctx) {
  if (!definePendingDataLabel(ctx)) return Status::failure();
  StatementState& statement = ctx.statement;
  const std::string_view S = statement.text.view();
  const std::size_t then = S.find("THEN");
  if (then == std::string_view::npos) return reportError(ctx, "chybný zápis: IF podmínka THEN instrukce"_cp852);
  std::size_t first = 2;
  while (first < then && S[first] == ' ') ++first;
  std::string_view condition = S.substr(first, then - first);
  while (!condition.empty() && condition.back() == ' ') condition.remove_suffix(1);

  if (isBitForm(condition)) return compileBitCondition(ctx, condition);

  const Comparison comparison = findComparison(condition);
  if (comparison.at == std::string_view::npos) return reportError(ctx, "chybí porovnání"_cp852);
  const std::size_t op = comparison.at;
  const std::size_t opLength = comparison.text.size();
  std::uint8_t code = comparison.code;
  const std::string_view left = condition.substr(0, op);
  const std::string_view right = condition.substr(op + opLength);
  if (!compileComparisonOperand(ctx, right) || !AppendToken(ctx, "U") || !compileComparisonOperand(ctx, left)) {
    return Status::failure();
  }

  if (left.substr(0, 1) != "#" && !hasRunTimeToken(ctx.expr.tokens)) {
    bool holds = false;
    if (!constantConditionHolds(ctx, left, condition.substr(op, opLength), right, holds)) return Status::failure();
    // Nothing is emitted: a false condition drops the rest of the line.
    if (!holds) statement.SkipRestOfLine = true;
    return ctx.status();
  }

  if (!AppendToken(ctx, "p") || (comparison.exchange && !AppendToken(ctx, "E")) || !AppendToken(ctx, "-")) {
    return Status::failure();
  }
  statement.stackDepth = OptimiseTokens(ctx);
  if (!ctx.ok()) return Status::failure();
  shortenComparison(ctx, code);
  if (!EmitTokens(ctx)) return Status::failure();
  return compileThen(ctx, static_cast<std::uint8_t>(kConditionalJump + code));
}

Status compileBranch(CompileContext& ctx) {
  if (!definePendingDataLabel(ctx)) return Status::failure();
  const std::string_view S = ctx.statement.text.view();
  std::size_t pos = 7;
  while (ctx.ok()) {
    while (charAt(S, pos) == ' ' || charAt(S, pos) == ',') ++pos;
    if (!emitBranchTest(ctx, S, pos)) return Status::failure();
    ++pos;
    if (!emitJumpTarget(ctx, S, pos, "chybný zápis adresy"_cp852)) return Status::failure();
    if (pos > S.size()) break;
    // An operand that stopped on a character it cannot take would never end.
    if (charAt(S, pos) != ',' && charAt(S, pos) != ' ') break;
  }
  return finishStatement(ctx, pos);
}

Status compileSearch(CompileContext& ctx) {
  if (!definePendingDataLabel(ctx)) return Status::failure();
  const std::string_view S = ctx.statement.text.view();
  std::size_t pos = 7;
  int variable = 0;
  if (!readSingleVariable(ctx, S, pos, variable)) return Status::failure();
  ++pos;
  ExprTokens& tokens = ctx.expr.tokens;
  if (!compileRequiredOperand(ctx, S, pos, "chybí parametr"_cp852) || !AppendToken(ctx, "U")) return Status::failure();
  ++pos;
  bool word = false;
  std::size_t constantPos = pos;
  OperandKind kind = kMissing;
  const std::uint16_t value = EvalConstOperand(ctx, S, constantPos, kind);
  if ((kind == kByte || kind == kWord) && constantPos > S.size()) {
    if (!AppendToken(ctx, (ShortStr("K") + wordToText(value).view()).view())) return Status::failure();
    word = kind == kWord;
    pos = constantPos;
  } else {
    const int before = tokens.count;
    const std::string_view rest = S.substr(pos - 1 < S.size() ? pos - 1 : S.size());
    if (!compileRequiredOperand(ctx, S, pos, "chybí hledané znaky"_cp852)) return Status::failure();
    const bool halfWord = (rest.substr(0, 3) == "HI(" || rest.substr(0, 3) == "LO(") && tokens.count == before + 1;
    word = !halfWord;
  }
  if (!AppendToken(ctx, "p")) return Status::failure();
  if (!GenerateExpression(ctx, ctx.statement.stackDepth)) return Status::failure();
  if (!EmitCodes(ctx, {11, static_cast<std::uint8_t>(variable + (word ? 128 : 0)),
                       static_cast<std::uint8_t>(224 + variable)})) {
    return Status::failure();
  }
  return finishStatement(ctx, pos);
}

Status compileBegin(CompileContext& ctx) {
  if (!checkOwnLine(ctx)) return Status::failure();
  DriverState& driver = ctx.driver;
  driver.PrePassNeeded = true;
  if (driver.PrePass && driver.InSection) return reportErrorAt(ctx, "chybí \"END\""_cp852, 0);
  driver.InSection = true;
  if (driver.PrePass) {
    SectionTable& sections = ctx.names.sections;
    if (sections.count >= SectionTable::kCapacity) return reportError(ctx, "useky BEGIN..END vyčerpány"_cp852);
    Section& section = sections.sections[static_cast<std::size_t>(++sections.count)];
    section.firstLine = driver.SourceLine;
    section.lastLine = 0;
  }
  return finishStatement(ctx, 6);
}

Status compileEnd(CompileContext& ctx) {
  if (!checkOwnLine(ctx)) return Status::failure();
  DriverState& driver = ctx.driver;
  if (driver.InSection) {
    if (driver.PrePass) {
      SectionTable& sections = ctx.names.sections;
      sections.sections[static_cast<std::size_t>(sections.count)].lastLine = driver.SourceLine;
    }
    driver.InSection = false;
  } else {
    driver.StopAtEnd = true;
  }
  return finishStatement(ctx, 4);
}
