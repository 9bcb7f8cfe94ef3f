#include "compiler/expr/constants.h"

#include "compiler/expr/expression_context.h"
#include "compiler/names/names.h"

namespace {

// The character at 1-based pos; the text counts as followed by blanks.
char at(std::string_view text, std::size_t pos) { return pos >= 1 && pos <= text.size() ? text[pos - 1] : ' '; }

bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

int hexValue(char ch) {
  if (isDigit(ch)) return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

bool endsBinary(char ch) {
  return ch == '\t' || ch == ' ' || ch == ',' || ch == ';' || ch == '+' || ch == '-' || ch == '*' || ch == '/';
}

bool startsWith(std::string_view text, std::size_t pos, std::string_view word) {
  return pos >= 1 && pos - 1 + word.size() <= text.size() && text.compare(pos - 1, word.size(), word) == 0;
}

// Binary literal after the "%" at `start`.
std::uint16_t parseBinary(std::string_view text, std::size_t start, std::size_t& pos, int& size) {
  std::size_t p = start + 1;
  std::uint32_t value = 0;
  int digits = 0;
  for (; !endsBinary(at(text, p)); ++p) {
    char ch = at(text, p);
    if (ch != '0' && ch != '1') return 0;
    value = value * 2 + static_cast<std::uint32_t>(ch - '0');
    if (value > 0xFFFF) return 0;
    ++digits;
  }
  if (digits == 0) return 0;
  size = digits <= 8 ? 1 : 2;
  pos = p;
  return static_cast<std::uint16_t>(value);
}

// Hexadecimal literal after the "$" at `start`. It ends at the first
// character that is not a hexadecimal digit, so "$2)" reads 2 and leaves the
// parenthesis to the caller instead of passing as 0.
std::uint16_t parseHex(std::string_view text, std::size_t start, std::size_t& pos, int& size) {
  std::size_t p = start + 1;
  std::uint32_t value = 0;
  int digits = 0;
  for (; p <= text.size() && hexValue(text[p - 1]) >= 0; ++p) {
    value = value * 16 + static_cast<std::uint32_t>(hexValue(text[p - 1]));
    if (value > 0xFFFF) return 0;
    ++digits;
  }
  if (digits == 0) return 0;
  size = (digits + 1) / 2;
  pos = p;
  return static_cast<std::uint16_t>(value);
}

std::uint16_t parseDecimal(std::string_view text, std::size_t start, std::size_t& pos, int& size) {
  std::size_t p = start;
  std::uint32_t value = 0;
  while (p <= text.size() && isDigit(text[p - 1]) && value < 65536) {
    value = value * 10 + static_cast<std::uint32_t>(text[p - 1] - '0');
    ++p;
  }
  const std::size_t digits = p - start;
  if (digits == 0 || value > 0xFFFF) return 0;
  size = digits <= 3 && value <= 255 ? 1 : 2;
  pos = p;
  return static_cast<std::uint16_t>(value);
}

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

// The operator in front of a term, or 0 when none stands at pos. A word
// operator is told by its first letter, which is also its code.
char readOperator(std::string_view text, std::size_t& pos) {
  if (pos < 1 || pos > text.size()) return 0;
  const char ch = text[pos - 1];
  std::string_view word;
  switch (ch) {
    case '+':
    case '-':
    case '*':
    case '/':
      ++pos;
      return ch;
    case 'M':
      word = "MOD ";
      break;
    case 'A':
      word = "AND ";
      break;
    case 'O':
      word = "OR ";
      break;
    case 'X':
      word = "XOR ";
      break;
    default:
      return 0;
  }
  if (!startsWith(text, pos, word)) return 0;
  pos += word.size();
  return ch;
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

std::uint16_t ParseNumber(std::string_view text, std::size_t& pos, int& size) {
  size = 0;
  while (pos <= text.size() && (text[pos - 1] == ' ' || text[pos - 1] == ',')) ++pos;
  if (pos > text.size()) return 0;
  switch (text[pos - 1]) {
    case '%':
      return parseBinary(text, pos, pos, size);
    case '$':
      return parseHex(text, pos, pos, size);
    case '"':
      if (pos + 2 <= text.size() && text[pos + 1] == '"') {
        size = 1;
        pos += 3;
        return static_cast<std::uint8_t>(text[pos - 3]);
      }
      if (pos + 3 <= text.size() && text[pos + 2] == '"') {
        size = 2;
        std::uint16_t value = static_cast<std::uint16_t>(static_cast<std::uint8_t>(text[pos]) +
                                                         256 * static_cast<std::uint8_t>(text[pos + 1]));
        pos += 4;
        return value;
      }
      return 0;
    default:
      return parseDecimal(text, pos, pos, size);
  }
}

std::uint16_t EvalConstOperand(ExpressionContext& ctx, std::string_view text, std::size_t& pos, OperandKind& kind) {
  kind = kByte;
  ctx.expr.DataTargetFlag = false;
  if ((at(text, pos) == ',' || at(text, pos) == ' ') && pos + 1 <= text.size() && text[pos] == ',') {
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
    char op = readOperator(text, pos);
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
    bool complement = at(text, pos) == 'N' && startsWith(text, pos, "NOT ");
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
  if (at(text, pos) == ';' && pos <= text.size()) kind = kMissing;
  return result;
}

std::uint16_t ParsePauseTime(std::string_view text, std::size_t& pos, OperandKind& kind) {
  while (pos <= text.size() && (text[pos - 1] == ' ' || text[pos - 1] == ';' || text[pos - 1] == ',')) ++pos;
  if (pos > text.size()) {
    kind = kMissing;
    return 0;
  }
  kind = kByte;
  // Counted wide: a long duration must be refused, not wrap to a short one.
  std::uint32_t seconds = 0;
  while (isDigit(at(text, pos))) {
    if (seconds < 100000) seconds = seconds * 10 + static_cast<std::uint32_t>(at(text, pos) - '0');
    ++pos;
  }
  std::uint32_t hundredths = seconds * 100;
  if (at(text, pos) == '.' && pos <= text.size()) {
    ++pos;
    if (isDigit(at(text, pos))) {
      hundredths += static_cast<std::uint32_t>(at(text, pos) - '0') * 10;
      ++pos;
      if (isDigit(at(text, pos))) {
        hundredths += static_cast<std::uint32_t>(at(text, pos) - '0');
        ++pos;
      }
    }
    // Finer decimals are accepted and not counted.
    while (isDigit(at(text, pos))) ++pos;
  }
  return static_cast<std::uint16_t>(hundredths > 0xFFFF ? 0xFFFF : hundredths);
}
