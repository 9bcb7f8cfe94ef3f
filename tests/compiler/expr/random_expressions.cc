#include "tests/compiler/expr/random_expressions.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

std::string inBase(unsigned value, unsigned base) {
  std::string digits;
  do {
    digits.insert(digits.begin(), "0123456789ABCDEF"[value % base]);
    value /= base;
  } while (value != 0);
  return digits;
}

const char* const kComparisons[] = {"<", ">", "<=", ">=", "=", "<>"};

}  // namespace

std::string RandomExpressions::expression() {
  registerBUsed_ = false;
  return expression(0);
}

std::string RandomExpressions::condition() {
  std::string text;
  do {
    runTimeValueUsed_ = false;
    // A single operand on one side is common, and decides how the
    // comparison is shortened.
    const std::string left = side();
    const std::string right = side();
    const std::string blank = chance(30) ? " " : "";
    text = left + blank + kComparisons[below(6)] + blank + right;
  } while (!runTimeValueUsed_);
  return text;
}

std::pair<std::string, std::string> RandomExpressions::twoExpressions() {
  const std::string first = side();
  return {first, side()};
}

// One operand of a comparison or one value of a statement.
std::string RandomExpressions::side() {
  registerBUsed_ = false;
  if (!chance(20)) return expression(1);
  const int pick = below(10);
  if (pick < 4) return literal();
  if (pick < 8) return variable();
  runTimeValueUsed_ = true;
  return pick < 9 ? "#B" : "NOT #B";
}

std::string RandomExpressions::constantCondition() {
  return constantExpression() + " " + kComparisons[below(6)] + " " + constantExpression();
}

// A sum of chains; a sign may stand only in front of the first one.
std::string RandomExpressions::expression(int depth) {
  std::string text = chance(15) ? "-" : chance(5) ? "+" : "";
  const int chains = 1 + below(depth == 0 ? 3 : 2);
  for (int k = 0; k < chains; ++k) {
    if (k > 0) text += chance(20) ? (chance(50) ? " + " : " - ") : (chance(50) ? "+" : "-");
    text += chain(depth);
  }
  return text;
}

std::string RandomExpressions::chain(int depth) {
  std::string text = operand(depth);
  const int more = chance(60) ? 0 : 1 + below(2);
  for (int k = 0; k < more; ++k) text += chainOperator() + operand(depth);
  return text;
}

std::string RandomExpressions::operand(int depth) {
  const int pick = below(100);
  if (pick < 27) return variable();
  if (pick < 47) return literal();
  if (pick < 53) return (chance(50) ? "LO(" : "HI(") + variable() + ")";
  if (pick < 58) return "NOT " + variable();
  if (pick < 61) return "NOT " + literal();
  if (pick < 63) return std::string("NOT ") + (chance(50) ? "LO(" : "HI(") + variable() + ")";
  if (pick < 68) return chance(50) ? "KONST" : "LATER";
  if (pick < 75) return (chance(25) ? "NOT " : "") + valueSource();
  if (pick < 82 && !registerBUsed_) {
    registerBUsed_ = true;
    runTimeValueUsed_ = true;
    return chance(75) ? "#B" : "NOT #B";
  }
  if (depth < 2) return (chance(80) ? "(" : "NOT(") + expression(depth + 1) + ")";
  return variable();
}

std::string RandomExpressions::variable() {
  runTimeValueUsed_ = true;
  static const char* const kNames[] = {"X", "Y", "Z", "W", "#13"};
  return kNames[below(5)];
}

std::string RandomExpressions::literal() {
  static const unsigned kValues[] = {0,   1,   2,   3,   4,   5,    7,    8,    10,    15,    16,    100,  127,
                                     128, 255, 256, 257, 300, 1000, 4095, 4096, 32767, 32768, 65534, 65535};
  const unsigned value = chance(70) ? kValues[below(sizeof kValues / sizeof kValues[0])] : random_() % 65536;
  const int notation = below(100);
  if (notation < 70) return std::to_string(value);
  if (notation < 82) return "$" + inBase(value, 16);
  if (notation < 92) return "%" + inBase(value, 2);
  if (notation < 96) return "\"" + character() + "\"";
  return "\"" + character() + character() + "\"";
}

std::string RandomExpressions::valueSource() {
  runTimeValueUsed_ = true;
  static const char* const kSources[] = {"SEC", "MIN", "RND", "PORT", "TRIS"};
  return kSources[below(5)];
}

// A character of a character constant: a letter, or one that means
// something outside quotes. Not the ones that statements find by counting
// over their whole text, quotes or not: the comparisons and the bit test's
// comma of IF, the parentheses around DISPL('s values, the apostrophes
// that group the port wait's fields.
std::string RandomExpressions::character() {
  static constexpr std::string_view kMeaningful = "+-*/&|^;: !$%0";
  if (chance(50)) return std::string(1, static_cast<char>('A' + below(26)));
  return std::string(1, kMeaningful[static_cast<std::size_t>(below(static_cast<int>(kMeaningful.size())))]);
}

std::string RandomExpressions::chainOperator() {
  static const char* const kOperators[] = {"*", "/", "**", "//", "&", "|", "^", " MOD ", " AND ", " OR ", " XOR "};
  std::string op = kOperators[below(sizeof kOperators / sizeof kOperators[0])];
  if (op[0] != ' ' && chance(20)) op = " " + op + " ";
  return op;
}

// Literals, NOT and the operators of a constant operand; no divisor is 0,
// since the compiler decides the condition itself.
std::string RandomExpressions::constantExpression() {
  static const char* const kOperators[] = {" + ", " - ", " * ", " / ", " MOD ", " AND ", " OR ", " XOR "};
  std::string text = chance(15) ? "-" : "";
  const int terms = 1 + below(4);
  bool divisor = false;
  for (int k = 0; k < terms; ++k) {
    if (k > 0) {
      const int op = below(8);
      text += kOperators[op];
      divisor = op == 3 || op == 4;
    }
    const unsigned value = divisor ? 1 + random_() % 300 : random_() % (chance(50) ? 300 : 65536);
    const int notation = below(100);
    if (chance(10)) text += "NOT ";
    text += notation < 70 ? std::to_string(value) : notation < 85 ? "$" + inBase(value, 16) : "%" + inBase(value, 2);
  }
  return text;
}
