#include "compiler/expr/operand_encoder.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "compiler/expr/constants.h"
#include "compiler/expr/expression_context.h"
#include "compiler/names/instruction_form.h"
#include "compiler/names/names.h"
#include "compiler/shared/emitter.h"
#include "platform/cp852.h"
#include "platform/text.h"

namespace {

// The default of an item: a number as the table gives it, or the value of
// the name it is written as, or the number behind that name. False when it
// is not a one- or two-byte constant.
bool resolveDefault(ExpressionContext& ctx, const FormItem& item, std::uint16_t& value) {
  value = item.value;
  int size = item.size;
  if (!item.defaultName.empty()) {
    if (int index = LookupName(ctx, item.defaultName); index >= 0) {
      value = ctx.names.names.entries[static_cast<std::size_t>(index)].value;
      size = value > 255 ? 2 : 1;
    }
  }
  return size == 1 || size == 2;
}

ShortStr rangeMessage(std::string_view operandText, std::string_view closing) {
  return ShortStr("konstanta \"") + operandText.substr(0, 10) + "\"" + closing;
}

// The pin message for an operand that is no constant: the text from behind
// the nearest blank or "(" before `stop`, up to the next comma.
ShortStr badPinMessage(std::string_view source, std::size_t stop) {
  std::size_t from = 0;
  for (std::size_t k = std::min(stop, source.size() + 1); k > 1; --k) {
    char ch = source[k - 2];
    if (ch == ' ' || ch == '(') {
      from = k - 1;
      break;
    }
  }
  std::size_t comma = source.find(',', from);
  std::string_view text = source.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
  return ShortStr(text) + " =chybné určení pinu (0;7)"_cp852;
}

void addToLastByte(ExpressionContext& ctx, unsigned amount) {
  CodeImage& code = ctx.code;
  code.replaceLastByte(static_cast<std::uint8_t>(code.lastByte() + amount));
}

// The variable template "v*2+144": the variable named by the operand takes
// the place of v and the value is emitted as one byte.
Status encodeVariable(ExpressionContext& ctx, std::string_view source, std::size_t& pos, std::string_view item) {
  std::size_t start = pos;
  int number = 0;
  if (charAt(source, pos) == '#') {
    std::size_t p = pos + 1;
    int size = 0;
    std::uint16_t value = ParseNumber(source, p, size);
    if (size != 1) return reportError(ctx, "chybí pořadí proměnné 8 az 23"_cp852);
    number = value;
    pos = p;
  } else {
    number = LookupVariable(ctx, source, pos);
    if (pos == start) {
      return reportError(
          ctx, (ShortStr(source.substr(std::min(start - 1, source.size()))) + "  neznámé jméno"_cp852).view());
    }
  }
  if (number < 8 || number > 23) return reportError(ctx, "přenos 1 Bytu lze jen u proměnné 8 az 23"_cp852);
  ShortStr expression;
  for (char ch : item) {
    if (ch == 'v') {
      expression += wordToText(static_cast<std::uint16_t>(number)).view();
    } else {
      expression += ch;
    }
  }
  std::size_t p = 1;
  OperandKind kind = kMissing;
  std::uint16_t value = EvalConstOperand(ctx, expression.view(), p, kind);
  return EmitCode(ctx, static_cast<std::uint8_t>(value));
}

// A pause duration in eighths of a second.
Status encodePause(ExpressionContext& ctx, std::string_view source, std::size_t& pos) {
  OperandKind kind = kMissing;
  std::uint32_t hundredths = ParsePauseTime(source, pos, kind);
  std::uint32_t eighths = hundredths * 2 / 25;
  if (kind == kMissing || eighths > 255) return reportError(ctx, "chybné trvání pauzy (0;0.2;..;31.8)sec"_cp852);
  return EmitCode(ctx, static_cast<std::uint8_t>(eighths));
}

// A constant operand as the statement gives it, with what the checks of its
// letter need to know.
struct Operand {
  std::uint16_t value = 0;
  OperandKind kind = kMissing;
  std::string_view text;  // as written, leading blanks dropped
  bool missing() const { return kind == kMissing; }
  bool notConstant() const { return kind == kUnknownName || kind == kMalformed; }
};

bool isJump(std::string_view name) {
  return name.starts_with("GOTO") || name.starts_with("GOSUB") || name.starts_with("KEYGOTO");
}

Status encodeAddress(ExpressionContext& ctx, const Operand& operand, bool useDefault, std::string_view formName) {
  if (operand.missing() && !useDefault) return reportError(ctx, "schází adresa"_cp852);
  if (operand.kind == kUnknownName) return EmitForwardRef(ctx, operand.text);
  if (operand.kind == kMalformed) return reportError(ctx, "chybný zápis"_cp852);
  if (ctx.expr.DataTargetFlag && !useDefault && isJump(formName)) return reportError(ctx, "skok do oblasti dat"_cp852);
  return EmitWord(ctx, operand.value);
}

// What an operand letter that ends in a range check says and does.
struct RangedOperand {
  std::string_view missing;      // the text when it is left out without a default
  std::string_view notConstant;  // the text when it is no constant
  std::uint16_t highest;
  std::string_view range;  // the closing text of the range message
};

Status encodeRanged(ExpressionContext& ctx, const Operand& operand, bool useDefault, const RangedOperand& rule) {
  if (operand.missing() && !useDefault) return reportError(ctx, rule.missing);
  if (operand.notConstant()) return reportError(ctx, rule.notConstant);
  if (operand.value > rule.highest) return reportError(ctx, rangeMessage(operand.text, rule.range).view());
  return ctx.status();
}

// The operand letters that take a constant from the statement.
Status encodeConstant(ExpressionContext& ctx, const FormItem& item, const Operand& operand, bool useDefault,
                      std::string_view source, std::size_t pos, std::string_view formName) {
  switch (item.letter) {
    case 'a':
      return encodeAddress(ctx, operand, useDefault, formName);
    case 'b':
      if (!encodeRanged(
              ctx, operand, useDefault,
              {"schází parametr (0;255)"_cp852, "chybný parametr (0;255)"_cp852, 255, " mimo rozsah (0;255)"})) {
        return Status::failure();
      }
      return EmitCode(ctx, static_cast<std::uint8_t>(operand.value));
    case 'p':
      if (operand.missing() && !useDefault) return reportError(ctx, "schází určení pinu (0;7)"_cp852);
      if (operand.notConstant()) return reportError(ctx, badPinMessage(source, pos).view());
      if (operand.value > kMaxPin) return reportError(ctx, rangeMessage(operand.text, " mimo rozsah (0;7)").view());
      return EmitCode(ctx, static_cast<std::uint8_t>(operand.value + item.offset));
    case 'i':
      if (!encodeRanged(ctx, operand, useDefault,
                        {"schází maxtrvání (0;8)"_cp852, "chybné maxtrvani(0;8)"_cp852, 8, " mimo rozsah (0;8)"})) {
        return Status::failure();
      }
      addToLastByte(ctx, operand.value * 16u);
      return ctx.status();
    case 'j':
      if (operand.missing()) return reportError(ctx, "schází stav pinu (0;1)"_cp852);
      // A state that is no constant would leave the byte unchanged and the
      // instruction testing the wrong state, so it is refused like 2.
      if (operand.notConstant() || operand.value > 1) return reportError(ctx, "chybný stav pinu (0;1)"_cp852);
      addToLastByte(ctx, operand.value);
      return ctx.status();
    case 'd':
      if (!encodeRanged(
              ctx, operand, useDefault,
              {"schází adresa desky (0;31)"_cp852, "chybná adresa desky(0;31)"_cp852, 31, " mimo rozsah (0;31)"})) {
        return Status::failure();
      }
      addToLastByte(ctx, operand.value * 8u);
      return ctx.status();
    default:
      return reportError(ctx, "CHYBA V SEZNAMU INSTRUKCÍ"_cp852);
  }
}

// One operand item against the statement's operand at `pos`.
Status encodeOperand(ExpressionContext& ctx, const FormItem& item, std::uint16_t defaultValue, std::string_view source,
                     std::size_t& pos, std::string_view formName) {
  if (charAt(source, pos) == ',') ++pos;
  const std::size_t start = pos;
  if (item.kind == FormItem::Kind::kVariable) return encodeVariable(ctx, source, pos, item.text);
  if (item.letter == 't') return encodePause(ctx, source, pos);
  Operand operand;
  if (charAt(source, pos) != ',') operand.value = EvalConstOperand(ctx, source, pos, operand.kind);
  if (!ctx.ok()) return Status::failure();
  operand.text = source.substr(std::min(start - 1, source.size()), pos - start);
  while (!operand.text.empty() && operand.text[0] == ' ') operand.text.remove_prefix(1);
  const bool useDefault = operand.missing() && item.hasDefault;
  if (useDefault) operand.value = defaultValue;
  return encodeConstant(ctx, item, operand, useDefault, source, pos, formName);
}

}  // namespace

Status EncodeOperands(ExpressionContext& ctx, std::string_view source, std::size_t& pos, const InstructionForm& form) {
  for (const FormItem& item : form.items) {
    if (!ctx.ok()) break;
    if (item.kind == FormItem::Kind::kLiteral) {
      const Status emitted =
          item.size >= 2 ? EmitWord(ctx, item.value) : EmitCode(ctx, static_cast<std::uint8_t>(item.value));
      if (!emitted) return Status::failure();
      continue;
    }
    std::uint16_t defaultValue = 0;
    if (item.hasDefault && !resolveDefault(ctx, item, defaultValue)) {
      return reportError(ctx, "CHYBA V SEZNAMU INSTRUKCÍ"_cp852);
    }
    if (item.kind == FormItem::Kind::kStop) return Status::success();
    if (!encodeOperand(ctx, item, defaultValue, source, pos, form.name)) return Status::failure();
    // The variable template is the rest of the list.
    if (item.kind == FormItem::Kind::kVariable) return ctx.status();
  }
  return ctx.status();
}
