/*
 * Compiles a statement that stores something: it finds out what kind of target stands before "=",
 * compiles the right side into expression tokens, generates their code and appends the code that
 * stores the result. Bit forms go another way, through readBitForm, which fills a BitForm that the
 * emitting code then turns into bytes. The shorthand is rewritten as a full assignment and sent
 * through the same entry, while the raw byte skips expressions altogether. Everything reads the
 * statement text and writes its code through the one CompileContext, and a failure ends the
 * statement at once with the error already reported there. Positions handed to the parsing helpers
 * are 1-based, whereas find and substr count from 0, hence the small offsets throughout.
 */
#include "compiler/assignments.h"

#include <algorithm>
#include <string>

#include "compiler/compile_context.h"
#include "compiler/expr/constants.h"
#include "compiler/expr/expression.h"
#include "compiler/expr/operand_encoder.h"
#include "compiler/names/instruction_table.h"
#include "compiler/names/names.h"
#include "compiler/shared/emitter.h"
#include "compiler/statement_compiler.h"
#include "platform/cp852.h"
#include "platform/text.h"

namespace {

constexpr std::uint8_t kExchange = 52;  // EX#AB
constexpr std::uint8_t kReadVariable = 192;
constexpr std::uint8_t kWriteVariable = 224;
// The highest index keeps the codes within a byte: 192 + 31 = 223 for reading and 224 + 31 = 255
// for writing.
constexpr std::uint16_t kHighestVariable = 31;

// The comma-separated fields of `argument` from field `skip` on.
std::string_view fieldsFrom(std::string_view argument, int skip) {
  std::size_t pos = 0;
  for (int field = 0; field < skip; ++field) {
    std::size_t comma = argument.find(',', pos);
    // With fewer fields than `skip` the result is empty, which the caller takes as no run-time
    // value.
    if (comma == std::string_view::npos) return {};
    pos = comma + 1;
  }
  return argument.substr(pos);
}

// Target forms with a parenthesis: B(A)=V, OUT(3)=X, PWM(2)=X, LO(N)=X ...
Status compileIndexedTarget(CompileContext& ctx, const InstructionForm& entry, std::size_t open) {
  const std::string_view S = ctx.statement.text.view();
  const std::size_t close = matchingParenthesis(S, open);
  // matchingParenthesis gives the 1-based position of the closing parenthesis, and 0 when there is
  // none.
  if (close == 0) return reportError(ctx, "chybí \")\""_cp852);
  std::size_t equals = close + 1;
  while (charAt(S, equals) == ' ') ++equals;
  if (charAt(S, equals) != '=') return reportError(ctx, "znak(y) bez významu"_cp852);
  std::size_t pos = equals + 1;
  if (!CompileExpression(ctx, S, pos)) return Status::failure();
  // The end of the right side is kept here because the argument in the parenthesis, which stands
  // before it, is still to be read; the epilogue must go on from behind the right side.
  const std::size_t end = pos;
  if (const int r = entry.itemIndex('r'); r >= 0) {
    // The form's constant items read the leading fields from the statement;
    // the rest of the argument is a run-time value that goes to #A.
    const std::string_view argument = S.substr(open, close - open - 1);
    // With r at index 2 one field is skipped, so the argument "3,X+1" leaves "X+1".
    const std::string_view rest = fieldsFrom(argument, r - 1);
    if (!rest.empty()) {
      // `rest` is a text of its own, so its position starts at 1 again. Its tokens follow those of
      // the right side in the same list, and one GenerateExpression call below turns them all into
      // code.
      std::size_t restPos = 1;
      if (!AppendToken(ctx, "U") || !CompileExpression(ctx, rest, restPos) || !AppendToken(ctx, "p")) {
        return Status::failure();
      }
    }
  }
  if (!GenerateExpression(ctx, ctx.statement.stackDepth)) return Status::failure();
  // `open` is the 1-based place of "(", so the operands begin one further on. They are encoded
  // only after the code of the value has been generated.
  std::size_t operands = open + 1;
  if (!EncodeOperands(ctx, S, operands, entry)) return Status::failure();
  return finishStatement(ctx, end);
}

// Everything after the target: "=", the right side, the store code.
Status compileSimpleTarget(CompileContext& ctx, std::size_t pos, std::uint8_t storeCode, bool registerA) {
  // A `storeCode` of 0 means that nothing is emitted after the expression, as for #B, where the
  // result already stands.
  const std::string_view S = ctx.statement.text.view();
  while (charAt(S, pos) == ' ') ++pos;
  if (charAt(S, pos) != '=') return reportError(ctx, "nepřípustný znak"_cp852);
  ++pos;
  // "#A=" ends here: "=" is at 3, `pos` becomes 4, and the text has only 3 characters.
  if (pos > S.size()) return reportError(ctx, "chybí tvar"_cp852);
  if (!CompileExpression(ctx, S, pos)) return Status::failure();
  ExprTokens& tokens = ctx.expr.tokens;
  // #A=5 loads #A directly instead of loading #B and exchanging.
  if (registerA && tokens.count == 1 && tokens[1].loadsB() && tokens[1].isSwitchableLoad()) {
    // This works only for a single token that loads #B and has a counterpart for #A; a longer
    // expression still ends in #B and needs the exchange. Clearing `storeCode` drops that
    // exchange, which would otherwise move the value out of #A again.
    tokens[1] = switchLoad(tokens[1]);
    storeCode = 0;
  }
  if (!GenerateExpression(ctx, ctx.statement.stackDepth)) return Status::failure();
  if (storeCode != 0 && !EmitCode(ctx, storeCode)) return Status::failure();
  return finishStatement(ctx, pos);
}

// NAME=expression with the first "=" at index `equals`: a variable, defined
// on first use while that is allowed.
Status compileNamedVariable(CompileContext& ctx, std::size_t equals) {
  const StatementState& statement = ctx.statement;
  const std::string_view S = statement.text.view();
  const std::string_view name = leadingName(S);
  // "=5" or "+1" has no target at all; an empty name would find a free entry.
  if (name.empty() && equals == 0) return reportError(ctx, "chybný zápis levé strany rovnice"_cp852);
  // Only blanks may stand between the name and "=". In "X Y=5" the Y is left over; at the start of
  // a line this is reported as a missing ":", elsewhere as an unknown name.
  const std::string_view between = S.substr(name.size(), equals - name.size());
  if (between.find_first_not_of(' ') != std::string_view::npos) {
    if (statement.startColumn == 1) return reportError(ctx, "schazí \":\""_cp852);
    return reportError(ctx, (ShortStr("\"") + name + "\" neznámé jméno"_cp852).view());
  }
  // Asked before the variables, so that a name already in the name table cannot become a variable
  // as well.
  if (LookupName(ctx, name) >= 0) return reportError(ctx, (ShortStr("jméno "_cp852) + name + " obsazeno").view());
  std::size_t namePos = 1;
  const int variable = LookupVariable(ctx, S, namePos);
  // For a name not yet known, `variable` is the free entry that the definition below will fill, or
  // kCount when no entry is left.
  const bool known = ctx.names.variables.isNamed(variable) && namePos > 1;
  if (!known && variable >= VariableTable::kCount) return reportError(ctx, "proměnné jsou vyčerpány"_cp852);
  if (equals + 1 >= S.size()) return reportError(ctx, "znak(y) bez významu"_cp852);
  // `equals` counts from 0 and `pos` from 1: in "X=5" they are 1 and 3.
  std::size_t pos = equals + 2;
  if (!CompileExpression(ctx, S, pos)) return Status::failure();
  if (!GenerateExpression(ctx, ctx.statement.stackDepth)) return Status::failure();
  // The new variable is entered only after its right side has been compiled, so in X=X+1 a new X
  // is not yet defined when the right side is read. A failure on the way leaves no definition by
  // this method behind.
  if (!known) {
    if (ShortStr problem = checkLabelName(name); !problem.empty()) return reportError(ctx, problem);
    if (!ctx.statement.AutoDefineVariables) {
      return reportError(ctx, (ShortStr("schází definice @"_cp852) + name + "=#").view());
    }
    // A new variable name may have at most nine characters.
    if (name.size() >= 10) return reportError(ctx, "dlouhé jméno"_cp852);
    ctx.names.variables.define(variable, name);
  }
  if (!EmitCode(ctx, static_cast<std::uint8_t>(kWriteVariable + variable))) return Status::failure();
  return finishStatement(ctx, pos);
}

// The code of a bit assignment to a target that is read and written back.
Status emitBitWrite(CompileContext& ctx, const BitForm& form, std::uint8_t bitByte) {
  CodeImage& code = ctx.code;
  // A label takes the run address, which TEMPADR moves away from the
  // location counter.
  const NameTable& names = ctx.names.names;
  // A jump to a label at this address must find the complete read, change and write, so the code
  // before the label may not be extended across it.
  const bool labelHere =
      names.lastLabel >= 0 && names.entries[static_cast<std::size_t>(names.lastLabel)].value == code.RunAddress;
  // The byte before the last one. Bit bytes run from 192 (bit 0 cleared) to 192 + 15 + 16 = 223
  // (bit 15 set), the range tested below.
  const std::uint8_t previousBit = code.lastByte(2);
  // Consecutive bit settings of one target share its read and its write.
  if (code.LocationCounter > 1 && code.windowFill() >= 2 && code.lastByte(1) == form.writeCode && previousBit >= 192 &&
      previousBit <= 223 && !labelHere && !code.defer.open()) {
    // The new bit byte takes the place of the old write code, which is then emitted again behind
    // it. For variable 5, the codes 197, 211, 229 followed by bit byte 192 become 197, 211, 192,
    // 229.
    code.replaceLastByte(bitByte);
    code.ListingCodes = ShortStr(" ") + wordToText(bitByte).view();
    return EmitCode(ctx, form.writeCode);
  }
  return EmitCodes(ctx, {form.readCode, bitByte, form.writeCode});
}

Status compileBitAssignment(CompileContext& ctx) {
  BitForm form;
  if (!readBitForm(ctx, ctx.statement.text, false, form)) return Status::failure();
  // Bit 3 set to 1 gives 192 + 3 + 16 = 211; the same bit cleared gives 195.
  const std::uint8_t bitByte = static_cast<std::uint8_t>(192 + form.bit + 16 * form.value);
  // #B is changed in place and needs neither read nor write. APPEND is not admitted by the call
  // above, so any other target carries both codes.
  const Status emitted =
      form.target == BitForm::Target::RegisterB ? EmitCode(ctx, bitByte) : emitBitWrite(ctx, form, bitByte);
  if (!emitted) return Status::failure();
  return finishStatement(ctx, form.end);
}

// isBitForm with the first "=" of `text` at index `equals`.
bool isBitFormAt(std::string_view text, std::size_t equals) {
  // Goes left from "=": "X,3=1" meets the comma first and is a bit form, while "OUT(1,2)=X" meets
  // ")" first and is not.
  for (std::size_t i = equals; i-- > 0;) {
    if (text[i] == ')') return false;
    if (text[i] == ',') return true;
  }
  return false;
}

// The target of a bit form `text`, up to its last comma before "=", and
// what it allows of the bit number.
struct BitTarget {
  std::string_view text;
  std::size_t comma;
  bool allowAppend;
  // These defaults suit a 16-bit target; LO( and HI( narrow the limit to 7, and HI( also shifts
  // the bit.
  std::uint16_t bitLimit = 15;
  std::uint16_t bitOffset = 0;

  std::string_view name() const { return text.substr(0, comma); }
};

// `n` must be 0 to 31, or the sums no longer fit the code byte.
void setVariableCodes(BitForm& form, int n) {
  form.target = BitForm::Target::ReadWrite;
  form.readCode = static_cast<std::uint8_t>(kReadVariable + n);
  form.writeCode = static_cast<std::uint8_t>(kWriteVariable + n);
}

Status unknownBitTarget(CompileContext& ctx, const BitTarget& target) {
  std::string_view shown = target.name();
  // The text may be the whole condition of an IF; its keyword is left out of the message.
  if (textBeginsWith(shown, "IF ")) shown.remove_prefix(3);
  return reportError(ctx, (ShortStr(shown) + "  neznámé jméno"_cp852).view());
}

// LO(name) or HI(name): eight bits of a variable.
Status readByteBitTarget(CompileContext& ctx, BitTarget& target, BitForm& form) {
  const std::string_view name = target.name();
  const std::size_t close = matchingParenthesis(name, 3);
  if (close == 0) return reportError(ctx, "chybí \")\""_cp852);
  // In "LO(N)" the parentheses are at 3 and 5, so one character from index 3 is taken: "N".
  const std::string_view inner = name.substr(3, close - 4);
  std::size_t pos = 1;
  const int n = LookupVariable(ctx, inner, pos);
  if (!ctx.names.variables.isNamed(n) || pos == 1) return unknownBitTarget(ctx, target);
  setVariableCodes(form, n);
  target.bitLimit = 7;
  // Bit 3 of HI(X) is bit 11 of X, so setting it gives the byte 192 + 11 + 16 = 219.
  if (textBeginsWith(name, "HI(")) target.bitOffset = 8;
  return ctx.status();
}

// A target form without parenthesis, read by the source form of its name,
// or a variable.
Status readNamedBitTarget(CompileContext& ctx, const BitTarget& target, BitForm& form) {
  const std::string_view name = target.name();
  std::size_t pos = 1;
  const int index = ctx.table.findTargetForm(name, pos);
  if (index == InstructionTable::kTargetEnd) {
    std::size_t namePos = 1;
    const int n = LookupVariable(ctx, name, namePos);
    // The name must be used up to its last character; a known variable with something behind it is
    // refused.
    if (!ctx.names.variables.isNamed(n) || namePos != name.size() + 1) return unknownBitTarget(ctx, target);
    setVariableCodes(form, n);
    return ctx.status();
  }
  const InstructionForm& entry = ctx.table.targetForm(index);
  // The same name is sought among the source forms, since the old value has to be read with one
  // opcode and written back with another.
  const InstructionForm* read = ctx.table.sourceFormNamed(entry.name);
  // A target that cannot be read (DISPL, WRDI) has no bit to keep.
  if (entry.parenthesized() || !read) return reportError(ctx, "zde nelze použít bitovou instrukci"_cp852);
  form.target = BitForm::Target::ReadWrite;
  form.readCode = static_cast<std::uint8_t>(read->opcode);
  form.writeCode = static_cast<std::uint8_t>(entry.opcode);
  return ctx.status();
}

Status readBitTarget(CompileContext& ctx, BitTarget& target, BitForm& form) {
  const std::string_view name = target.name();
  if (name == "#B") {
    form.target = BitForm::Target::RegisterB;
    return ctx.status();
  }
  if (textBeginsWith(name, "#")) {
    std::size_t pos = 2;
    int size = 0;
    const std::uint16_t n = ParseNumber(name, pos, size);
    // `pos` still within the name means that something follows the number, as in "#12X".
    if (size != 1 || n > kHighestVariable || pos <= name.size()) {
      return reportError(ctx, "chybný index proměnné(0;31)"_cp852);
    }
    setVariableCodes(form, n);
    return ctx.status();
  }
  // LO( and HI( must be caught before the table is asked, because readNamedBitTarget refuses every
  // form with a parenthesis.
  if (textBeginsWith(name, "LO(") || textBeginsWith(name, "HI(")) return readByteBitTarget(ctx, target, form);
  if (target.allowAppend && textBeginsWith(name, "APPEND(")) {
    // Only the kind is noted; reading the pin is left to the caller, and no codes are set.
    form.target = BitForm::Target::Append;
    return ctx.status();
  }
  return readNamedBitTarget(ctx, target, form);
}

}  // namespace

bool isBitForm(std::string_view text) {
  const std::size_t equals = text.find('=');
  return equals != std::string_view::npos && isBitFormAt(text, equals);
}

// The text must have passed isBitForm, as neither "=" nor the comma is checked for here. `form` is
// complete only on success; after a failure it may be partly filled.
Status readBitForm(CompileContext& ctx, std::string_view text, bool allowAppend, BitForm& form) {
  const std::size_t equals = text.find('=');
  // The last comma before "=" parts target and bit: "X,3=1" gives the target "X" and the bit text
  // "3".
  const std::size_t comma = text.rfind(',', equals);
  const std::string_view bitText = text.substr(comma + 1, equals - comma - 1);
  for (char ch : bitText) {
    if (!isNameChar(static_cast<std::uint8_t>(ch))) {
      return reportError(ctx, (ShortStr("nepřípustné znaky \""_cp852) + bitText + "\"").view());
    }
  }
  BitTarget target{text, comma, allowAppend};
  // The target comes first, because it sets the limit and the offset applied to the bit number
  // below.
  if (!readBitTarget(ctx, target, form)) return Status::failure();
  OperandKind kind = kMissing;
  std::size_t bitPos = 1;
  const std::uint16_t bit = EvalConstOperand(ctx, bitText, bitPos, kind);
  // The bit must be a constant known now, since it becomes part of the code byte.
  if ((kind != kByte && kind != kWord) || bit > 15) {
    return reportError(ctx, (ShortStr(bitText) + " =chybné pořadí bitu (0;7)"_cp852).view());
  }
  if (bit > target.bitLimit) {
    return reportError(ctx, "chybné pořadí bitu (0;7)"_cp852);
  }
  // The value is read from the whole text and not from a cut piece, so that `form.end` is a
  // position in `text` from which the caller can go on.
  std::size_t valuePos = equals + 2;
  const std::uint16_t value = EvalConstOperand(ctx, text, valuePos, kind);
  if ((kind != kByte && kind != kWord) || value > 1) {
    return reportError(ctx, "chybný stav bitu (0;1)"_cp852);
  }
  form.bit = static_cast<std::uint8_t>(bit + target.bitOffset);
  form.value = static_cast<std::uint8_t>(value);
  form.end = valuePos;
  return ctx.status();
}

Status compileAssignment(CompileContext& ctx) {
  // A label still waiting must be defined before this statement emits anything, so that it gets
  // the address of the first byte. The raw byte does the same.
  if (!definePendingDataLabel(ctx)) return Status::failure();
  const std::string_view S = ctx.statement.text.view();
  const std::size_t equals = S.find('=');
  // Bit forms are sorted out first, since the target table would recognise the name in front of
  // the comma and then stumble over the comma.
  if (equals != std::string_view::npos && isBitFormAt(S, equals)) return compileBitAssignment(ctx);
  std::size_t pos = 1;
  const int index = ctx.table.findTargetForm(S, pos);
  // Table forms come before variables, so a form's name cannot serve as a variable on the left
  // side.
  if (index != InstructionTable::kTargetEnd) {
    const InstructionForm& entry = ctx.table.targetForm(index);
    // `pos` stands behind the "(" of the form, so `pos - 1` is the parenthesis itself.
    if (entry.parenthesized()) return compileIndexedTarget(ctx, entry, pos - 1);
    return compileSimpleTarget(ctx, pos, static_cast<std::uint8_t>(entry.opcode), false);
  }
  if (S.front() != '#') return compileNamedVariable(ctx, equals);
  const std::string_view name = leadingName(S.substr(1));
  // Expressions leave their result in #B, so #A needs the exchange as its store code and #B none.
  // Position 3 is the one behind the two-character register name.
  if (name == "A") return compileSimpleTarget(ctx, 3, kExchange, true);
  if (name == "B") return compileSimpleTarget(ctx, 3, 0, false);
  std::size_t numberPos = 2;
  int size = 0;
  const std::uint16_t n = ParseNumber(S, numberPos, size);
  if (size != 1 || n > kHighestVariable) return reportError(ctx, "chybný zápis levé strany rovnice"_cp852);
  return compileSimpleTarget(ctx, numberPos, static_cast<std::uint8_t>(kWriteVariable + n), false);
}

Status compileShorthandAssignment(CompileContext& ctx) {
  StatementState& statement = ctx.statement;
  const std::string_view S = statement.text.view();
  std::size_t cut = S.find_first_of("+");
  for (std::string_view op : {"-", "*", "/"}) {
    if (cut == std::string_view::npos) cut = S.find(op);
  }
  if (cut == std::string_view::npos) {
    const std::size_t blank = S.find(' ');
    // Without an operator sign the target ends at the first blank. If there is no blank either,
    // `cut` stays npos and the whole text is taken, X becoming X=X.
    cut = blank;
  }
  // "X+1" becomes "X=X+1". The new text is built apart because S is a view into statement.text and
  // would change under the copy.
  ShortStr rewritten = ShortStr(S.substr(0, cut)) + "=";
  rewritten += S;
  statement.text = rewritten;
  return compileAssignment(ctx);
}

Status compileRawByte(CompileContext& ctx) {
  if (!definePendingDataLabel(ctx)) return Status::failure();
  const std::string_view S = ctx.statement.text.view();
  // Scanning starts at 2, behind the "#".
  Scanner scan(S, 2);
  int size = 0;
  const std::uint16_t value = scan.readNumber(size);
  if (size == 0) return reportError(ctx, "neznámý tvar"_cp852);
  // Only the low byte is emitted: a value of 300 gives 44.
  if (!EmitCode(ctx, static_cast<std::uint8_t>(value & 0xFF))) return Status::failure();
  // Checked from behind the literal, so that #200 is as good as #20.
  return finishStatement(ctx, scan.pos());
}
