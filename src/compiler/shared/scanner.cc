#include "compiler/shared/scanner.h"

namespace {

// The lower-case Czech letters that may stand in a name.
constexpr std::uint8_t kCzechNameLetters[] = {133, 156, 159, 160, 161, 163, 167, 212, 216, 229, 231, 236, 253};

constexpr std::array<bool, 256> nameCharTable() {
  std::array<bool, 256> table{};
  for (unsigned ch = 0; ch < 128; ++ch) {
    table[ch] = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
  }
  for (std::uint8_t letter : kCzechNameLetters) table[letter] = true;
  return table;
}

int hexValue(char ch) {
  if (isDigit(ch)) return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

// A binary literal ends at the end of the text or at a separator of terms.
bool endsBinary(std::string_view text, std::size_t pos) {
  if (pos > text.size()) return true;
  switch (text[pos - 1]) {
    case '\t':
    case ' ':
    case ',':
    case ';':
    case '+':
    case '-':
    case '*':
    case '/':
      return true;
    default:
      return false;
  }
}

// Binary literal after the "%" at `start`.
std::uint16_t parseBinary(std::string_view text, std::size_t start, std::size_t& pos, int& size) {
  std::size_t p = start + 1;
  std::uint32_t value = 0;
  int digits = 0;
  for (; !endsBinary(text, p); ++p) {
    char ch = text[p - 1];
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

// "A" or "AB" at the quote at `pos`: the character's code, or the pair's
// with the first character low.
std::uint16_t parseQuoted(std::string_view text, std::size_t& pos, int& size) {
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
}

// The sign operators of an expression that constant operands do not know:
// the doubled "//" and "**" and the logical signs.
char expressionSign(char ch, bool doubled, std::size_t& pos) {
  switch (ch) {
    case '/':
    case '*':
      pos += doubled ? 2 : 1;
      if (doubled) return ch == '/' ? 'M' : 'L';
      return ch;
    case '&':
      ++pos;
      return 'A';
    case '^':
      ++pos;
      return 'X';
    case '|':
      ++pos;
      return 'O';
    default:
      return 0;
  }
}

std::string_view operatorWord(char ch) {
  switch (ch) {
    case 'M':
      return "MOD ";
    case 'A':
      return "AND ";
    case 'O':
      return "OR ";
    case 'X':
      return "XOR ";
    default:
      return {};
  }
}

}  // namespace

const std::array<bool, 256> scanner_detail::kNameChars = nameCharTable();

std::string_view leadingName(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && isNameChar(text[n])) ++n;
  return text.substr(0, n);
}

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
      return parseQuoted(text, pos, size);
    default:
      return parseDecimal(text, pos, pos, size);
  }
}

char readOperator(std::string_view text, std::size_t& pos, Operators set) {
  if (pos < 1 || pos > text.size()) return 0;
  const char ch = text[pos - 1];
  switch (ch) {
    case '+':
    case '-':
      ++pos;
      return ch;
    case '/':
    case '*':
      if (set == Operators::kConstant) {
        ++pos;
        return ch;
      }
      break;
    default:
      break;
  }
  if (set == Operators::kExpression) {
    if (const char sign = expressionSign(ch, pos < text.size() && text[pos] == ch, pos); sign != 0) return sign;
  }
  const std::string_view word = operatorWord(ch);
  if (word.empty() || !wordAt(text, pos, word)) return 0;
  pos += word.size();
  return ch;
}
