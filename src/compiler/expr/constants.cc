#include "compiler/expr/constants.h"

#include "compiler/expr/expression_context.h"
#include "compiler/names/names.h"

namespace {

// An operand of decimal digits up to the end of the text, as most are: its
// value and kind, as the term loop would find them. False for anything else
// and for a number past 16 bits, which the loop reads as a name.
bool wholeDecimal(std::string_view digits, std::uint16_t& value, OperandKind& kind) {
  std::uint32_t sum = 0;
  for (char ch : digits) {
    if (!isDigit(ch)) return false;
    sum = sum * 10 + static_cast<std::uint32_t>(ch - '0');
    if (sum > 0xFFFF) return false;
  }
  value = static_cast<std::uint16_t>(sum);
  kind = digits.size() <= 3 && sum <= 255 ? kByte : kWord;
  return true;
}

// Where a constant operand expression stops.
bool endsOperand(std::string_view text, std::size_t pos) {
  if (pos > text.size()) return true;
  switch (text[pos - 1]) {
    case ':':
    case '\\':
    case ',':
    case ';':
    case ')':
    case '=':
      return true;
    default:
      return false;
  }
}

bool endsStatement(std::string_view text, std::size_t pos) {
  return pos > text.size() || text[pos - 1] == ':' || text[pos - 1] == '\\';
}

void skipBlanks(std::string_view text, std::size_t& pos) {
  while (pos <= text.size() && text[pos - 1] == ' ') ++pos;
}

bool applyMultiplicative(char op, std::uint16_t& left, std::uint16_t right) {
  switch (op) {
    case '*':
      left = static_cast<std::uint16_t>(left * right);
      return true;
    case '/':
      if (right == 0) return false;
      left = static_cast<std::uint16_t>(left / right);
      return true;
    case 'M':
      if (right == 0) return false;
      left = static_cast<std::uint16_t>(left % right);
      return true;
    case 'A':
      left &= right;
      return true;
    case 'O':
      left |= right;
      return true;
    case 'X':
      left ^= right;
      return true;
  }
  return true;
}

}  // namespace

std::uint16_t EvalConstOperand(ExpressionContext& ctx, std::string_view text, std::size_t& pos, OperandKind& kind) {
  kind = kByte;
  ctx.expr.DataTargetFlag = false;
  if ((charAt(text, pos) == ',' || charAt(text, pos) == ' ') && pos + 1 <= text.size() && text[pos] == ',') {
    kind = kMissing;
    return 0;
  }
  while (pos <= text.size() && (text[pos - 1] == ' ' || text[pos - 1] == ',')) ++pos;
  if (pos > text.size()) {
    kind = kMissing;
    return 0;
  }
  if (std::uint16_t value = 0; wholeDecimal(text.substr(pos - 1), value, kind)) {
    pos = text.size() + 1;
    return value;
  }

  // The multiplicative operators bind first, all alike and from the left;
  // then the first term's sign; then the sums. The terms are taken as they
  // are read: `sum` holds the finished additive segments, `segment` the one
  // being multiplied out. A division by 0 makes the operand malformed once it
  // has been read to its end.
  constexpr int kMaxTerms = 18;
  int count = 0;
  bool word = false;
  std::uint16_t sum = 0;
  std::uint16_t segment = 0;
  char segmentSign = '+';
  bool divisionByZero = false;
  while (!endsOperand(text, pos)) {
    char op = readOperator(text, pos, Operators::kConstant);
    if (count == 0) {
      if (op == 0) op = '+';
      if (op != '+' && op != '-') {
        kind = kMalformed;
        return 0;
      }
    } else if (op == 0) {
      kind = kMalformed;
      return 0;
    }
    if (count == kMaxTerms) {
      kind = kMalformed;
      return 0;
    }
    skipBlanks(text, pos);
    bool complement = wordAt(text, pos, "NOT ");
    if (complement) pos += 4;
    int size = 0;
    std::size_t literalEnd = pos;
    std::uint16_t value = ParseNumber(text, literalEnd, size);
    if (size > 0) {
      pos = literalEnd;
      if (size >= 2) word = true;
    } else {
      std::string_view rest = pos <= text.size() ? text.substr(pos - 1) : std::string_view();
      std::string_view name = leadingName(rest);
      if (name.empty()) {
        kind = kMalformed;
        return 0;
      }
      int index = LookupName(ctx, name);
      if (index < 0) {
        kind = kUnknownName;
        while (!endsStatement(text, pos) && text[pos - 1] != ';' && text[pos - 1] != ',') ++pos;
        return 0;
      }
      const NameEntry& entry = ctx.names.names.entries[static_cast<std::size_t>(index)];
      value = entry.value;
      if ((entry.type & 3) == 2) ctx.expr.DataTargetFlag = true;
      if (index > 5 || complement) word = true;
      pos += name.size();
    }
    if (complement) value = static_cast<std::uint16_t>(~value);
    if (count == 0 || op == '+' || op == '-') {
      sum = static_cast<std::uint16_t>(segmentSign == '-' ? sum - segment : sum + segment);
      segment = value;
      segmentSign = op;
    } else if (!applyMultiplicative(op, segment, value)) {
      divisionByZero = true;
    }
    ++count;
    skipBlanks(text, pos);
  }
  // Nothing before the operand's end, as in "PWM(2)": the operand is left out.
  if (count == 0) {
    kind = kMissing;
    return 0;
  }
  if (divisionByZero) {
    kind = kMalformed;
    return 0;
  }
  const std::uint16_t result = static_cast<std::uint16_t>(segmentSign == '-' ? sum - segment : sum + segment);
  if (word || result > 255) kind = kWord;
  if (charAt(text, pos) == ';' && pos <= text.size()) kind = kMissing;
  return result;
}

std::uint16_t ParsePauseTime(std::string_view text, std::size_t& pos, OperandKind& kind) {
  Scanner scan(text, pos);
  while (!scan.atEnd() && (scan.peek() == ' ' || scan.peek() == ';' || scan.peek() == ',')) scan.advance();
  pos = scan.pos();
  if (scan.atEnd()) {
    kind = kMissing;
    return 0;
  }
  kind = kByte;
  // Counted wide: a long duration must be refused, not wrap to a short one.
  std::uint32_t seconds = 0;
  for (; isDigit(scan.peek()); scan.advance()) {
    if (seconds < 100000) seconds = seconds * 10 + static_cast<std::uint32_t>(scan.peek() - '0');
  }
  std::uint32_t hundredths = seconds * 100;
  if (scan.peek() == '.' && !scan.atEnd()) {
    scan.advance();
    for (std::uint32_t weight : {10u, 1u}) {
      if (!isDigit(scan.peek())) break;
      hundredths += static_cast<std::uint32_t>(scan.peek() - '0') * weight;
      scan.advance();
    }
    // Finer decimals are accepted and not counted.
    while (isDigit(scan.peek())) scan.advance();
  }
  pos = scan.pos();
  return static_cast<std::uint16_t>(hundredths > 0xFFFF ? 0xFFFF : hundredths);
}
