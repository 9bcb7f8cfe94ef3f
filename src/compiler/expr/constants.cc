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

// The terms of a constant operand as they are read. The multiplicative
// operators bind first, all alike and from the left; then the first term's
// sign; then the sums: `sum` holds the finished additive segments, `segment`
// the one being multiplied out. A division by 0 makes the operand malformed
// once it has been read to its end.
struct TermSum {
  std::uint16_t sum = 0;
  std::uint16_t segment = 0;
  char segmentSign = '+';
  bool divisionByZero = false;

  void add(char op, std::uint16_t value, bool first) {
    if (first || op == '+' || op == '-') {
      sum = total();
      segment = value;
      segmentSign = op;
    } else if (!applyMultiplicative(op, segment, value)) {
      divisionByZero = true;
    }
  }
  std::uint16_t total() const { return static_cast<std::uint16_t>(segmentSign == '-' ? sum - segment : sum + segment); }
};

// One term at the scanner's position: NOT, then a literal or a name. kByte
// with its value, or kMalformed, or kUnknownName with the scanner moved to
// the operand's end. `word` is set when the term makes the operand a word.
OperandKind readTerm(ExpressionContext& ctx, Scanner& scan, std::uint16_t& value, bool& word) {
  const bool complement = scan.skipWord("NOT ");
  int size = 0;
  value = scan.readNumber(size);
  if (size >= 2) word = true;
  if (size == 0) {
    const std::string_view name = scan.readName();
    if (name.empty()) return kMalformed;
    const int index = LookupName(ctx, name);
    if (index < 0) {
      // The name's own characters end nothing.
      while (!endsStatement(scan.text(), scan.pos()) && scan.peek() != ';' && scan.peek() != ',') scan.advance();
      return kUnknownName;
    }
    const NameEntry& entry = ctx.names.names.entries[static_cast<std::size_t>(index)];
    value = entry.value;
    if ((entry.type & 3) == 2) ctx.expr.DataTargetFlag = true;
    if (index > 5 || complement) word = true;
  }
  if (complement) value = static_cast<std::uint16_t>(~value);
  return kByte;
}

// The terms from the scanner's position to the operand's end, at most 18.
std::uint16_t evalTerms(ExpressionContext& ctx, Scanner& scan, OperandKind& kind) {
  constexpr int kMaxTerms = 18;
  int count = 0;
  bool word = false;
  TermSum terms;
  while (!endsOperand(scan.text(), scan.pos())) {
    char op = scan.readOperator(Operators::kConstant);
    if (count == 0 && op == 0) op = '+';
    if ((count == 0 && op != '+' && op != '-') || op == 0 || count == kMaxTerms) {
      kind = kMalformed;
      return 0;
    }
    scan.skipBlanks();
    std::uint16_t value = 0;
    if (const OperandKind term = readTerm(ctx, scan, value, word); term != kByte) {
      kind = term;
      return 0;
    }
    terms.add(op, value, count == 0);
    ++count;
    scan.skipBlanks();
  }
  // Nothing before the operand's end, as in "PWM(2)": the operand is left out.
  if (count == 0 || terms.divisionByZero) {
    kind = count == 0 ? kMissing : kMalformed;
    return 0;
  }
  const std::uint16_t result = terms.total();
  if (word || result > 255) kind = kWord;
  if (scan.peek() == ';' && !scan.atEnd()) kind = kMissing;
  return result;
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
  Scanner scan(text, pos);
  const std::uint16_t value = evalTerms(ctx, scan, kind);
  pos = scan.pos();
  return value;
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
