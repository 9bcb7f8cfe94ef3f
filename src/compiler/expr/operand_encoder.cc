#include "compiler/expr/operand_encoder.h"

#include <cstdint>

#include "compiler/expr/constants.h"
#include "compiler/expr/expression_context.h"
#include "compiler/names/instruction_table.h"
#include "compiler/names/names.h"
#include "compiler/shared/emitter.h"
#include "platform/cp852.h"
#include "platform/text.h"

namespace {

// One item of a form: its letter, bracketed default and offset.
struct Item {
  char letter = 0;
  bool hasDefault = false;
  std::uint16_t defaultValue = 0;
  std::uint16_t offset = 0;
};

// Reads the default in brackets at item[i] ("[7]", "[NAME[3]]", "[[0]]").
// False when it is not a one- or two-byte constant.
bool readDefault(ExpressionContext& ctx, std::string_view item, std::size_t& i, std::uint16_t& value) {
  std::size_t pos = i + 2;  // 1-based, behind the "["
  int size = 0;
  value = ParseNumber(item, pos, size);
  if (size == 0) {
    std::string_view rest = item.substr(pos - 1);
    std::string_view name = leadingName(rest);
    int index = name.empty() ? -1 : LookupName(ctx, name);
    pos += name.size();
    if (index >= 0) {
      value = ctx.names.names.entries[static_cast<std::size_t>(index)].value;
      size = value > 255 ? 2 : 1;
    } else if (charAt(item, pos) == '[') {
      ++pos;
      value = ParseNumber(item, pos, size);
    }
  }
  i = pos - 1;
  return size == 1 || size == 2;
}

// The bracketed default and "+offset" behind an item's letter.
bool readItem(ExpressionContext& ctx, std::string_view item, Item& out) {
  out.letter = item.empty() ? 0 : item[0];
  std::size_t i = 1;
  if (i < item.size() && item[i] == '[') {
    out.hasDefault = true;
    if (!readDefault(ctx, item, i, out.defaultValue)) return false;
  }
  while (i < item.size() && item[i] == ']') ++i;
  if (i < item.size() && item[i] == '+') {
    out.offset = textToWord(item, i + 2);
  }
  return true;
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

}  // namespace

Status EncodeOperands(ExpressionContext& ctx, std::string_view source, std::size_t& pos, std::string_view form) {
  std::string_view items = InstructionTable::itemList(form);
  if (!items.empty()) items.remove_prefix(1);
  const std::string_view name = InstructionTable::formName(form);
  while (!items.empty() && ctx.ok()) {
    std::size_t comma = items.find(',');
    std::string_view item = items.substr(0, comma);
    std::string_view rest = comma == std::string_view::npos ? std::string_view() : items.substr(comma + 1);
    if (!item.empty() && (isDigit(item[0]) || item[0] == '$' || item[0] == '%')) {
      std::size_t p = 1;
      int size = 0;
      std::uint16_t value = ParseNumber(item, p, size);
      if (size >= 2) {
        EmitWord(ctx, value);
      } else {
        EmitCode(ctx, static_cast<std::uint8_t>(value));
      }
      items = rest;
      continue;
    }
    Item parsed;
    if (!readItem(ctx, item, parsed)) return reportError(ctx, "CHYBA V SEZNAMU INSTRUKCÍ"_cp852);
    const char letter = parsed.letter;
    if (letter == 'c' || letter == 'r' || letter == 'e') return Status::success();

    if (charAt(source, pos) == ',') ++pos;
    const std::size_t start = pos;
    if (letter == 'v') return encodeVariable(ctx, source, pos, items);
    if (letter == 't') {
      OperandKind kind = kMissing;
      std::uint32_t hundredths = ParsePauseTime(source, pos, kind);
      std::uint32_t eighths = hundredths * 2 / 25;
      if (kind == kMissing || eighths > 255) return reportError(ctx, "chybné trvání pauzy (0;0.2;..;31.8)sec"_cp852);
      EmitCode(ctx, static_cast<std::uint8_t>(eighths));
      items = rest;
      continue;
    }

    OperandKind kind = kMissing;
    std::uint16_t value = 0;
    if (charAt(source, pos) != ',') value = EvalConstOperand(ctx, source, pos, kind);
    if (!ctx.ok()) return Status::failure();
    std::string_view operandText = source.substr(std::min(start - 1, source.size()), pos - start);
    while (!operandText.empty() && operandText[0] == ' ') operandText.remove_prefix(1);
    const bool missing = kind == kMissing;
    const bool notConstant = kind == kUnknownName || kind == kMalformed;
    if (missing && parsed.hasDefault) value = parsed.defaultValue;
    const bool useDefault = missing && parsed.hasDefault;

    switch (letter) {
      case 'a':
        if (missing && !useDefault) return reportError(ctx, "schází adresa"_cp852);
        if (kind == kUnknownName) {
          EmitForwardRef(ctx, operandText);
          break;
        }
        if (kind == kMalformed) return reportError(ctx, "chybný zápis"_cp852);
        if (ctx.expr.DataTargetFlag && !useDefault &&
            (name.starts_with("GOTO") || name.starts_with("GOSUB") || name.starts_with("KEYGOTO"))) {
          return reportError(ctx, "skok do oblasti dat"_cp852);
        }
        EmitWord(ctx, value);
        break;
      case 'b':
        if (missing && !useDefault) return reportError(ctx, "schází parametr (0;255)"_cp852);
        if (notConstant) return reportError(ctx, "chybný parametr (0;255)"_cp852);
        if (value > 255) return reportError(ctx, rangeMessage(operandText, " mimo rozsah (0;255)").view());
        EmitCode(ctx, static_cast<std::uint8_t>(value));
        break;
      case 'p':
        if (missing && !useDefault) return reportError(ctx, "schází určení pinu (0;7)"_cp852);
        if (notConstant) return reportError(ctx, badPinMessage(source, pos).view());
        if (value > kMaxPin) return reportError(ctx, rangeMessage(operandText, " mimo rozsah (0;7)").view());
        EmitCode(ctx, static_cast<std::uint8_t>(value + parsed.offset));
        break;
      case 'i':
        if (missing && !useDefault) return reportError(ctx, "schází maxtrvání (0;8)"_cp852);
        if (notConstant) return reportError(ctx, "chybné maxtrvani(0;8)"_cp852);
        if (value > 8) return reportError(ctx, rangeMessage(operandText, " mimo rozsah (0;8)").view());
        addToLastByte(ctx, value * 16u);
        break;
      case 'j':
        if (missing) return reportError(ctx, "schází stav pinu (0;1)"_cp852);
        // A state that is no constant would leave the byte unchanged and the
        // instruction testing the wrong state, so it is refused like 2.
        if (notConstant || value > 1) return reportError(ctx, "chybný stav pinu (0;1)"_cp852);
        addToLastByte(ctx, value);
        break;
      case 'd':
        if (missing && !useDefault) return reportError(ctx, "schází adresa desky (0;31)"_cp852);
        if (notConstant) return reportError(ctx, "chybná adresa desky(0;31)"_cp852);
        if (value > 31) return reportError(ctx, rangeMessage(operandText, " mimo rozsah (0;31)").view());
        addToLastByte(ctx, value * 8u);
        break;
      default:
        return reportError(ctx, "CHYBA V SEZNAMU INSTRUKCÍ"_cp852);
    }
    items = rest;
  }
  return ctx.status();
}
