#include "compiler/io_statements.h"

#include <algorithm>
#include <string>

#include "compiler/compile_context.h"
#include "compiler/expr/constants.h"
#include "compiler/expr/expression.h"
#include "compiler/expr/operand_encoder.h"
#include "compiler/names/instruction_table.h"
#include "compiler/names/names.h"
#include "compiler/shared/emitter.h"
#include "compiler/shared/listing_writer.h"
#include "compiler/statement_compiler.h"
#include "platform/cp852.h"
#include "platform/text.h"

namespace {

constexpr std::uint8_t kWriteVariable = 224;
constexpr int kVariableCount = 24;
constexpr std::uint16_t kDisplayEnd = 127;
// Display data statements merge until this many bytes are pending.
constexpr int kDeferFlushCount = 100;

// The 1-based position of the n-th comma (from 1) of `text` outside single
// quotes, or 0.
std::size_t nthComma(std::string_view text, int n) {
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\'') quoted = !quoted;
    if (text[i] == ',' && !quoted && --n == 0) return i + 1;
  }
  return 0;
}

Status generate(CompileContext& ctx) { return GenerateExpression(ctx, ctx.statement.stackDepth); }

// The pin of SERIN, SEROUT and SOUND: an optional PORT and a constant 0 to 7.
Status readPin(CompileContext& ctx, std::string_view text, std::size_t& pos, int& pin) {
  while (charAt(text, pos) == ' ') ++pos;
  if (textFrom(text, pos).substr(0, 4) == "PORT") pos += 4;
  OperandKind kind = kMissing;
  pin = EvalConstOperand(ctx, text, pos, kind);
  if ((kind != kByte && kind != kWord) || pin > kMaxPin) return reportError(ctx, "chybné pořadí pinu (0;7)"_cp852);
  return ctx.status();
}

// The characters of the string whose opening quote is at `pos`, two quotes
// in a row standing for one; pos moves behind the closing quote. False when
// the string is not closed.
bool readString(std::string_view text, std::size_t& pos, std::string& out) {
  out.clear();
  std::size_t i = pos + 1;
  while (i <= text.size()) {
    if (text[i - 1] == '"') {
      if (charAt(text, i + 1) == '"') {
        out += '"';
        i += 2;
        continue;
      }
      pos = i + 1;
      return true;
    }
    out += text[i - 1];
    ++i;
  }
  return false;
}

// One code byte for each character of `text`.
Status emitCharacters(CompileContext& ctx, std::string_view text) {
  for (char ch : text) {
    if (!EmitCode(ctx, static_cast<std::uint8_t>(ch))) return Status::failure();
  }
  return ctx.status();
}

// Emits display text at `position`: at most 16 characters per instruction;
// a position byte with its top bit set stands for eight more characters
// than the instruction byte says.
Status emitDisplayText(CompileContext& ctx, std::string_view text) {
  if (!ctx.ok()) return Status::failure();
  std::uint16_t& position = ctx.statement.DisplayPosition;
  while (text.size() > 16) {
    if (!EmitCodes(ctx, {111, static_cast<std::uint8_t>(position + 128)}) || !emitCharacters(ctx, text.substr(0, 16))) {
      return Status::failure();
    }
    text.remove_prefix(16);
    position = static_cast<std::uint16_t>(position + 16);
  }
  if (text.empty()) return ctx.status();
  const auto n = static_cast<std::uint8_t>(text.size());
  const Status instruction =
      n <= 8 ? EmitCodes(ctx, {static_cast<std::uint8_t>(103 + n), static_cast<std::uint8_t>(position)})
             : EmitCodes(ctx, {static_cast<std::uint8_t>(95 + n), static_cast<std::uint8_t>(position + 128)});
  if (!instruction || !emitCharacters(ctx, text)) return Status::failure();
  position = static_cast<std::uint16_t>(position + n);
  return ctx.status();
}

// The 1-based position of the first ";" at or after `pos` outside double
// quotes, or size + 1.
std::size_t nextSemicolon(std::string_view text, std::size_t pos) {
  bool quoted = false;
  for (; pos <= text.size(); ++pos) {
    if (text[pos - 1] == '"') quoted = !quoted;
    if (text[pos - 1] == ';' && !quoted) return pos;
  }
  return text.size() + 1;
}

// Whether the code of the tokens from `first` on, as the peephole pass
// leaves them, puts another value in #A. The list is kept as it is.
bool computesThroughA(CompileContext& ctx, int first) {
  ExprTokens& tokens = ctx.expr.tokens;
  if (first > tokens.count) return false;
  const ExprTokens whole = tokens;
  std::copy(&tokens[first], &tokens[tokens.count] + 1, &tokens[1]);
  tokens.count -= first - 1;
  OptimiseTokens(ctx);
  bool changes = false;
  for (int k = 1; k <= tokens.count; ++k) changes = changes || tokens[k].changesA();
  tokens = whole;
  return changes;
}

// The display instruction is the code that a jump over data lands on.
Status emitPendingDisplay(CompileContext& ctx) {
  if (!definePendingDataLabel(ctx)) return Status::failure();
  return EmitDeferred(ctx);
}

}  // namespace

Status compileRequiredOperand(CompileContext& ctx, std::string_view text, std::size_t& pos, std::string_view missing) {
  // An operand left out would otherwise read as an empty expression.
  std::size_t first = pos;
  while (charAt(text, first) == ' ') ++first;
  const char ch = charAt(text, first);
  if (first > text.size() || ch == ',' || ch == ':' || ch == '\\') return reportError(ctx, missing);
  const int before = ctx.expr.tokens.count;
  if (!CompileExpression(ctx, text, pos)) return Status::failure();
  if (ctx.expr.tokens.count == before) return reportError(ctx, missing);
  return Status::success();
}

Status readSingleVariable(CompileContext& ctx, std::string_view text, std::size_t& pos, int& variable) {
  while (charAt(text, pos) == ' ') ++pos;
  if (charAt(text, pos) == '#') {
    std::size_t numberPos = pos + 1;
    int size = 0;
    variable = ParseNumber(text, numberPos, size);
    if (size != 1 || variable >= kVariableCount) return reportError(ctx, "chybí sólo proměnná"_cp852);
    pos = numberPos;
    return ctx.status();
  }
  const std::size_t start = pos;
  variable = LookupVariable(ctx, text, pos);
  // A name that is no variable would silently take a free variable's place.
  if (pos == start || !ctx.names.variables.isNamed(variable)) {
    const std::string_view name = leadingName(textFrom(text, start));
    if (name.empty()) return reportError(ctx, "chybí sólo proměnná"_cp852);
    return reportError(ctx, (ShortStr(name) + "  neznámé jméno"_cp852).view());
  }
  if (charAt(text, pos) != ',') return reportError(ctx, "chybí sólo proměnná"_cp852);
  return ctx.status();
}

Status compilePortWait(CompileContext& ctx, bool pause) {
  if (!definePendingDataLabel(ctx)) return Status::failure();
  const std::string_view S = ctx.statement.text.view();
  const std::size_t first = nthComma(S, 1);
  const std::size_t second = nthComma(S, 2);
  if (second == 0) return reportError(ctx, "chybí parametr \"stav portu\""_cp852);
  std::size_t pos = second + 1;
  if (!CompileExpression(ctx, S, pos)) return Status::failure();
  const std::size_t end = pos;
  if (!AppendToken(ctx, "E")) return Status::failure();
  const int exchange = ctx.expr.tokens.count;
  std::size_t statePos = first + 1;
  if (!CompileExpression(ctx, S, statePos)) return Status::failure();
  // A value computed through #A would take the place of the state there:
  // the state then waits on the stack.
  if (computesThroughA(ctx, exchange + 1)) {
    ctx.expr.tokens[exchange] = ExprToken{'U'};
    if (!AppendToken(ctx, "p")) return Status::failure();
  }
  if (!generate(ctx)) return Status::failure();
  static const InstructionForm kPauseOnPort(",26,t");
  static const InstructionForm kSleepOnPort(",17,t");
  std::size_t operands = 6;  // behind "PAUSE" or "SLEEP"
  if (!EncodeOperands(ctx, S, operands, pause ? kPauseOnPort : kSleepOnPort)) return Status::failure();
  return finishStatement(ctx, end);
}

Status compileRecbValue(CompileContext& ctx) {
  if (!definePendingDataLabel(ctx)) return Status::failure();
  const std::string_view S = ctx.statement.text.view();
  std::size_t pos = nthComma(S, 2) + 1;
  if (!CompileExpression(ctx, S, pos)) return Status::failure();
  const std::size_t end = pos;
  if (!AppendToken(ctx, "E") || !generate(ctx)) return Status::failure();
  static const InstructionForm kRecbValue(",119,p[7],d[[0]]");
  std::size_t operands = 5;
  if (!EncodeOperands(ctx, S, operands, kRecbValue)) return Status::failure();
  return finishStatement(ctx, end);
}

Status compileSendB(CompileContext& ctx) {
  if (!definePendingDataLabel(ctx)) return Status::failure();
  const std::string_view S = ctx.statement.text.view();
  if (std::count(S.begin(), S.end(), ',') < 3) {
    return reportError(ctx, "chybí parametr (SENDB Pin,Deska,ZacBloku,Delka)"_cp852);
  }
  std::size_t pos = nthComma(S, 2) + 1;
  if (!CompileExpression(ctx, S, pos) || !AppendToken(ctx, "U")) return Status::failure();
  pos = nthComma(S, 3) + 1;
  if (!CompileExpression(ctx, S, pos)) return Status::failure();
  const std::size_t end = pos;
  if (!AppendToken(ctx, "p") || !generate(ctx)) return Status::failure();
  static const InstructionForm kSendB("SENDB,114,p[7],d[0]");
  std::size_t operands = 6;
  if (!EncodeOperands(ctx, S, operands, kSendB)) return Status::failure();
  return finishStatement(ctx, end);
}

namespace {

// Where SENDV puts the value received: a variable, or the target form of
// the source form's name, its operands from S's position `start`.
Status storeSendVTarget(CompileContext& ctx, std::string_view S, std::size_t start, const ExprToken& target) {
  if (target.code == 'V') return EmitCode(ctx, static_cast<std::uint8_t>(kWriteVariable + target.number));
  if (target.code != 'F') return reportError(ctx, "není jméno proměné"_cp852);
  const std::string_view name = ctx.table.sourceForm(target.number).name;
  std::size_t namePos = 1;
  const int form = ctx.table.findTargetForm(name, namePos);
  if (form == InstructionTable::kTargetEnd) return reportError(ctx, "není jméno proměné"_cp852);
  std::size_t operands = start + 3;
  return EncodeOperands(ctx, S, operands, ctx.table.targetForm(form));
}

}  // namespace

Status compileSendV(CompileContext& ctx) {
  if (!definePendingDataLabel(ctx)) return Status::failure();
  const std::string_view S = ctx.statement.text.view();
  if (std::count(S.begin(), S.end(), ',') < 2) {
    return reportError(ctx, "chybí parametr (SENDV Pin,Deska,Proměnná)"_cp852);
  }
  const std::size_t start = nthComma(S, 2) + 1;
  if (start > S.size()) return reportError(ctx, "chybí cílová proměnná"_cp852);
  std::size_t stop = S.find(',', start - 1);
  if (stop == std::string_view::npos) stop = S.size();
  const std::string_view operand = S.substr(start - 1, stop - (start - 1));
  const std::size_t equals = operand.find('=');
  std::size_t end = start;
  ExprTokens& tokens = ctx.expr.tokens;
  if (equals != std::string_view::npos) {
    std::size_t pos = start + equals + 1;
    if (!CompileExpression(ctx, S, pos) || !generate(ctx)) return Status::failure();
    end = pos;
    tokens.clear();
    std::size_t targetPos = 1;
    if (!CompileExpression(ctx, operand.substr(0, equals), targetPos)) return Status::failure();
  } else {
    std::size_t pos = start;
    if (!CompileExpression(ctx, S, pos)) return Status::failure();
    end = pos;
  }
  if (tokens.count != 1) return reportError(ctx, "chybí cílová proměnná"_cp852);
  const ExprToken target = tokens[1];
  if (equals == std::string_view::npos && !generate(ctx)) return ctx.status();
  if (!storeSendVTarget(ctx, S, start, target)) return Status::failure();
  if (!InsertBeforeLastByte(ctx, 49)) return Status::failure();
  static const InstructionForm kSendV(",113,p[7],d[0]");
  std::size_t operands = 6;
  if (!EncodeOperands(ctx, S, operands, kSendV)) return Status::failure();
  return finishStatement(ctx, end);
}

Status compileSerial(CompileContext& ctx, bool out) {
  if (!definePendingDataLabel(ctx)) return Status::failure();
  const std::string_view S = ctx.statement.text.view();
  std::size_t pos = out ? 7 : 6;
  int pin = 0;
  if (!readPin(ctx, S, pos, pin)) return Status::failure();
  ++pos;
  int variable = 0;
  if (!readSingleVariable(ctx, S, pos, variable)) return Status::failure();
  ++pos;
  int size = 0;
  const std::uint16_t count = ParseNumber(S, pos, size);
  if (size != 1 || count < 1 || count > 32) {
    return reportError(ctx, "chybný parametr(1;32)"_cp852);
  }
  const int address = 2 * variable;
  if (address < 16 || address + count > 64) return reportError(ctx, "zadání mino rozsah RAM"_cp852);
  if (out && !EmitCodes(ctx, {16, 16})) return Status::failure();
  if (!EmitCodes(ctx, {42, static_cast<std::uint8_t>(pin + 8 * (count - 1)),
                       static_cast<std::uint8_t>(address % 16 + 16 + 32 * (address / 16) + (out ? 0 : 128))})) {
    return Status::failure();
  }
  return finishStatement(ctx, pos);
}

Status compileSound(CompileContext& ctx) {
  if (!definePendingDataLabel(ctx)) return Status::failure();
  const std::string_view S = ctx.statement.text.view();
  std::size_t pos = 6;
  int pin = 0;
  if (!readPin(ctx, S, pos, pin)) return Status::failure();
  ++pos;
  if (!compileRequiredOperand(ctx, S, pos, "chybí parametr"_cp852) || !AppendToken(ctx, "U")) return Status::failure();
  ++pos;
  if (!compileRequiredOperand(ctx, S, pos, "chybí parametr"_cp852) || !AppendToken(ctx, "p") || !generate(ctx) ||
      !EmitCodes(ctx, {41, static_cast<std::uint8_t>(pin)})) {
    return Status::failure();
  }
  return finishStatement(ctx, pos);
}

Status compileDisplayRegisters(CompileContext& ctx) {
  if (!definePendingDataLabel(ctx)) return Status::failure();
  const std::string_view S = ctx.statement.text.view();
  // The two values are the arguments inside DISPL( and its ")".
  const std::size_t close = matchingParenthesis(S, 6);
  if (close == 0) return reportError(ctx, "chybí \")\""_cp852);
  const std::string_view arguments = S.substr(6, close - 7);
  std::size_t pos = 1;
  if (!compileRequiredOperand(ctx, arguments, pos, "chybí parametr"_cp852) || !AppendToken(ctx, "U")) {
    return Status::failure();
  }
  ++pos;
  if (!compileRequiredOperand(ctx, arguments, pos, "chybí parametr"_cp852) || !AppendToken(ctx, "p") ||
      !generate(ctx) || !EmitCodes(ctx, {5, 0})) {
    return Status::failure();
  }
  return finishStatement(ctx, close + 1);
}

Status flushPendingDisplay(CompileContext& ctx, bool ownListingLine) {
  if (!ctx.code.defer.open()) return ctx.status();
  if (!emitPendingDisplay(ctx)) return Status::failure();
  if (!ownListingLine) return ctx.status();
  writeStatementListing(ctx, ctx.statement.statementAddress, ctx.statement.listingLabel, "");
  ctx.expr.resetForStatement();
  return ctx.status();
}

Status compileDisplayData(CompileContext& ctx) {
  if (!checkOwnLine(ctx)) return Status::failure();
  StatementState& statement = ctx.statement;
  const std::string_view S = statement.text.view();
  DeferBuffer& defer = ctx.code.defer;
  // One statement adds at most one byte more than its list has characters;
  // flushing first when that could pass the 255 the length byte can say
  // keeps every merged instruction whole.
  const int most = static_cast<int>(S.size() >= 6 ? S.size() - 5 : 0) + 1;
  if (defer.count > kDeferFlushCount || (defer.open() && defer.size() + most > DeferBuffer::kCapacity)) {
    if (!emitPendingDisplay(ctx)) return Status::failure();
    writeStatementListing(ctx, statement.statementAddress, statement.listingLabel, statement.listingText);
    startListingEntry(ctx);
  }
  if (!defer.open()) defer.count = 1;
  if (!compileDisplayList(ctx, S, 6)) return Status::failure();
  return finishStatement(ctx, S.size() + 1);
}

Status compileDisplayList(CompileContext& ctx, std::string_view text, std::size_t pos) {
  while (ctx.ok()) {
    while (charAt(text, pos) == ' ' || charAt(text, pos) == ',') ++pos;
    if (pos > text.size()) return ctx.status();
    if (charAt(text, pos) == '"') {
      std::string chars;
      if (!readString(text, pos, chars)) return reportError(ctx, "schází \""_cp852);
      if (!emitCharacters(ctx, ctx.names.substitutions.apply(chars))) return Status::failure();
      continue;
    }
    const std::size_t start = pos;
    OperandKind kind = kMissing;
    const std::uint16_t value = EvalConstOperand(ctx, text, pos, kind);
    if (kind != kByte && kind != kWord && kind != kUnknownName) return reportError(ctx, "chybný zápis čísla"_cp852);
    const Status emitted = kind == kByte   ? EmitCode(ctx, static_cast<std::uint8_t>(value))
                           : kind == kWord ? EmitWord(ctx, value)
                                           : EmitForwardRef(ctx, text.substr(start - 1));
    if (!emitted) return Status::failure();
    pos = std::max(pos, start) + 1;
  }
  return ctx.status();
}

namespace {

// The header of PRINT: position, width and decimals, each left out from
// the end; a position past the display's end counts as 255.
void readPrintHeader(CompileContext& ctx, std::string_view header, std::uint16_t& position, std::uint16_t& width,
                     std::uint16_t& decimals) {
  position = 0;
  if (header.empty()) return;
  std::size_t headerPos = 1;
  OperandKind kind = kMissing;
  position = std::min<std::uint16_t>(EvalConstOperand(ctx, header, headerPos, kind), 255);
  if (kind == kMissing) return;
  width = EvalConstOperand(ctx, header, headerPos, kind);
  if (kind == kMissing) return;
  const std::uint16_t third = EvalConstOperand(ctx, header, headerPos, kind);
  decimals = kind == kByte ? third : 0;
}

// The display of the number computed: in `width` places at `position`, which
// moves past them, or with a decimal point in front of its last `decimals`
// places; those places are then the integer part's, for the next number.
Status emitPrintedNumber(CompileContext& ctx, std::uint16_t& position, std::uint16_t width, std::uint16_t& decimals) {
  if (decimals == 0) {
    if (width > 5) return reportError(ctx, "chybný počet míst (1;5)"_cp852);
    if (!EmitCodes(ctx, {static_cast<std::uint8_t>(96 + width), static_cast<std::uint8_t>(position)})) {
      return Status::failure();
    }
    position = static_cast<std::uint16_t>(position + width);
    return ctx.status();
  }
  if (decimals >= width) return reportError(ctx, "desetinná tečka mimo císlo"_cp852);
  const std::uint16_t integer = static_cast<std::uint16_t>(width - decimals);
  if (!EmitCodes(ctx, {static_cast<std::uint8_t>(96 + decimals), static_cast<std::uint8_t>(position + integer + 1), 104,
                       static_cast<std::uint8_t>(position + integer), 46, static_cast<std::uint8_t>(96 + integer),
                       static_cast<std::uint8_t>(position)})) {
    return Status::failure();
  }
  decimals = integer;
  return ctx.status();
}

// What PRINT keeps from item to item.
struct PrintLayout {
  std::uint16_t& position;
  std::uint16_t width = 0;
  std::uint16_t decimals = 0;
  std::string pendingText;  // the texts read since the last number
  // A number without decimals moves the position past its field, which the
  // end check must not count again.
  bool widthCounted = false;
};

// A text item: its characters, substituted, wait for the next number or the
// end.
Status readPrintText(CompileContext& ctx, std::string_view S, std::size_t& pos, PrintLayout& layout) {
  std::string chars;
  if (!readString(S, pos, chars)) return reportError(ctx, "schází \""_cp852);
  if (pos <= S.size() && charAt(S, pos) != ';') return reportError(ctx, "znak(y) bez významu"_cp852);
  layout.pendingText += ctx.names.substitutions.apply(chars);
  return ctx.status();
}

// A number item: the texts before it, then its value; pos moves to the next
// item.
Status compilePrintNumber(CompileContext& ctx, std::string_view S, std::size_t& pos, PrintLayout& layout) {
  const std::size_t itemEnd = nextSemicolon(S, pos);
  const std::string_view item = S.substr(pos - 1, itemEnd - pos);
  if (!layout.pendingText.empty()) {
    if (layout.position + layout.width > kDisplayEnd) return reportError(ctx, "zápis mimo rozsah displeje"_cp852);
    if (!emitDisplayText(ctx, layout.pendingText)) return Status::failure();
    layout.pendingText.clear();
    layout.width = 0;
  }
  if (layout.width == 0) layout.width = 5;
  ctx.expr.resetForStatement();
  std::size_t itemPos = 1;
  if (!compileRequiredOperand(ctx, item, itemPos, "chybí text nebo proměnná"_cp852)) return Status::failure();
  if (!generate(ctx)) return Status::failure();
  layout.widthCounted = layout.decimals == 0;
  if (!emitPrintedNumber(ctx, layout.position, layout.width, layout.decimals)) return Status::failure();
  // An item ends at a comma as well; the next one follows it.
  const std::size_t expressionEnd = pos + itemPos - 1;
  pos = charAt(S, expressionEnd) == ',' ? expressionEnd : itemEnd;
  return ctx.status();
}

}  // namespace

Status compilePrint(CompileContext& ctx) {
  StatementState& statement = ctx.statement;
  if (statement.moduleType == ModuleType::TovakM) {
    return reportError(ctx, (ShortStr("\"") + statement.text.view() + "\"=nepřípustná insrukce"_cp852).view());
  }
  if (!definePendingDataLabel(ctx)) return Status::failure();
  std::size_t pos = 6;
  while (charAt(statement.text, pos) == ' ') ++pos;
  if (statement.text.find(';') == std::string::npos) {
    statement.text.insert(pos - 1, ";");
    ctx.lines.line.insert(statement.startColumn + pos - 2, ";");
    ++statement.endColumn;
  }
  const std::string_view S = statement.text.view();
  const std::size_t semicolon = nextSemicolon(S, pos);
  const std::string_view header = S.substr(pos - 1, semicolon - pos);
  PrintLayout layout{statement.DisplayPosition};
  readPrintHeader(ctx, header, layout.position, layout.width, layout.decimals);
  pos = semicolon + 1;
  while (charAt(S, pos) == ' ' || charAt(S, pos) == ',') ++pos;
  while (pos <= S.size() && ctx.ok()) {
    if (charAt(S, pos) == ',' || charAt(S, pos) == ';') ++pos;
    if (pos > S.size()) break;
    const bool text = charAt(S, pos) == '"';
    if (!(text ? readPrintText(ctx, S, pos, layout) : compilePrintNumber(ctx, S, pos, layout))) {
      return Status::failure();
    }
  }
  if (!ctx.ok()) return Status::failure();
  if (layout.position + (layout.widthCounted ? 0 : layout.width) > kDisplayEnd) {
    return reportError(ctx, "zápis mimo rozsah displeje"_cp852);
  }
  if (!emitDisplayText(ctx, layout.pendingText)) return Status::failure();
  return finishStatement(ctx, S.size() + 1);
}
