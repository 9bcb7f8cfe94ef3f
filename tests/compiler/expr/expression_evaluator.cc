/*
 * Computes the value of an expression, or the truth of a condition, straight from its text, with
 * unsigned 16-bit arithmetic. It is a recursive descent: an expression adds and subtracts chains,
 * a chain applies its operators to operands strictly from left to right, and an operand may open a
 * group that holds an expression again. The methods share one reading position and one error text.
 * The first error stops the loops, and the final step turns it, or any text left unread, into a
 * failed result.
 */
#include "tests/compiler/expr/expression_evaluator.h"

#include <cctype>
#include <cstdint>
#include <string>

namespace {

class Evaluator {
 public:
  Evaluator(std::string_view text, const EvaluationInput& input) : text_(text), input_(input) {}

  Evaluation wholeExpression() {
    std::uint16_t value = expression();
    return finish(value);
  }

  // condition = expression comparison expression
  Evaluation wholeCondition() {
    const std::uint16_t left = expression();
    bool holds = false;
    // The two-character signs are tried first; otherwise "<" would match the start of "<=" and
    // leave "=" where an operand must stand. Both sides are unsigned, so -1 > 5 holds, as 65535 >
    // 5.
    if (take("<>")) {
      holds = left != expression();
    } else if (take(">=")) {
      holds = left >= expression();
    } else if (take("<=")) {
      holds = left <= expression();
    } else if (take("<")) {
      holds = left < expression();
    } else if (take(">")) {
      holds = left > expression();
    } else if (take("=")) {
      holds = left == expression();
    } else {
      fail("no comparison");
    }
    return finish(holds ? 1 : 0);
  }

 private:
  Evaluation finish(std::uint16_t value) {
    skipBlanks();
    if (error_.empty() && pos_ != text_.size()) fail("text left over");
    // The position is 1-based and is where reading stopped: "5 6" gives "text left over at 3".
    if (!error_.empty()) return Evaluation{false, 0, error_ + " at " + std::to_string(pos_ + 1)};
    return Evaluation{true, value, ""};
  }

  void fail(const std::string& why) {
    // Keeps the first error, since later ones tend to follow from it: a lone "(" lacks its operand
    // and then also its ")".
    if (error_.empty()) error_ = why;
  }

  void skipBlanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }

  bool at(std::string_view word) const { return text_.substr(pos_, word.size()) == word; }

  // Takes `word` (after blanks) when it stands at the position.
  bool take(std::string_view word) {
    skipBlanks();
    if (!at(word)) return false;
    pos_ += word.size();
    return true;
  }

  static bool isNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

  // A word operator is followed by a blank.
  bool takeWord(std::string_view word) {
    skipBlanks();
    // Without the blank the word may be the start of a name, so NOTE is not read as NOT. A word at
    // the very end of the text is not taken either.
    if (!at(word) || pos_ + word.size() >= text_.size() || text_[pos_ + word.size()] != ' ') return false;
    pos_ += word.size() + 1;
    return true;
  }

  // expression = [ "+" | "-" ] chain { ( "+" | "-" ) chain }
  std::uint16_t expression() {
    bool negative = false;
    if (take("-")) {
      negative = true;
    } else {
      take("+");
    }
    std::uint16_t value = chain();
    // The sign applies to the whole first chain, not just its first operand: -2*3+10 negates 6 to
    // 65530, and adding 10 wraps to 4.
    if (negative) value = static_cast<std::uint16_t>(-value);
    while (error_.empty()) {
      if (take("+")) {
        value = static_cast<std::uint16_t>(value + chain());
      } else if (take("-")) {
        value = static_cast<std::uint16_t>(value - chain());
      } else {
        break;
      }
    }
    return value;
  }

  // chain = operand { chain-op operand }
  std::uint16_t chain() {
    // Stays within 16 bits after each step, so that the product of two operands always fits the 32
    // bits.
    std::uint32_t value = operand();
    while (error_.empty()) {
      // Has to be tried before "*", as "//" before "/". It yields the high word of the product:
      // 300**300 is 90000 >> 16 = 1, while 300*300 keeps the low word, 24464.
      if (take("**")) {
        value = (value * operand()) >> 16;
      } else if (take("*")) {
        value = (value * operand()) & 0xFFFF;
      } else if (take("//") || takeWord("MOD")) {
        const std::uint32_t divisor = operand();
        // A zero divisor leaves the dividend as the remainder, so 7//0 is 7.
        value = divisor == 0 ? value : value % divisor;
      } else if (take("/")) {
        const std::uint32_t divisor = operand();
        // Division by zero gives 65535 instead of an error.
        value = divisor == 0 ? 0xFFFF : value / divisor;
      } else if (take("&") || takeWord("AND")) {
        value &= operand();
      } else if (take("|") || takeWord("OR")) {
        value |= operand();
      } else if (take("^") || takeWord("XOR")) {
        value ^= operand();
      } else {
        break;
      }
    }
    return static_cast<std::uint16_t>(value);
  }

  // operand = literal | name | "#" number | "#B" | "NOT " operand
  //         | "(" expression ")" | "NOT(" expression ")"
  //         | ( "LO(" | "HI(" ) ( name | "#" number ) ")"
  std::uint16_t operand() {
    skipBlanks();
    if (take("NOT(")) return static_cast<std::uint16_t>(~group());
    // NOT takes just the next operand: NOT 0 AND 5 is 65535 AND 5, so 5.
    if (takeWord("NOT")) return static_cast<std::uint16_t>(~operand());
    if (take("(")) return group();
    if (take("LO(")) return static_cast<std::uint16_t>(byteArgument() & 0xFF);
    if (take("HI(")) return static_cast<std::uint16_t>(byteArgument() >> 8);
    // Must come before the plain "#", which expects a decimal variable number and would fail on
    // the B.
    if (take("#B")) return input_.b;
    if (take("#")) return variable(number(10));
    if (pos_ >= text_.size()) {
      fail("operand missing");
      return 0;
    }
    const char c = text_[pos_];
    if (c == '$') {
      ++pos_;
      return number(16);
    }
    if (c == '%') {
      ++pos_;
      return number(2);
    }
    if (c == '"') return quoted();
    if (std::isdigit(static_cast<unsigned char>(c))) return number(10);
    // A character that starts no operand also ends up here and is reported as an unknown name with
    // empty text.
    return name();
  }

  // The rest of a group, after its "(".
  std::uint16_t group() {
    const std::uint16_t value = expression();
    if (!take(")")) fail("\")\" missing");
    return value;
  }

  std::uint16_t byteArgument() {
    skipBlanks();
    // Only a variable is accepted, by number or by name; LO(300) fails because 300 is looked up as
    // a variable's name.
    std::uint16_t value = take("#") ? variable(number(10)) : namedVariable();
    if (!take(")")) fail("\")\" missing");
    return value;
  }

  std::uint16_t number(int base) {
    std::uint32_t value = 0;
    std::size_t digits = 0;
    while (pos_ < text_.size()) {
      const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text_[pos_])));
      // 99 is above any base used here, so a character that is no digit ends the number. So does a
      // digit too large for the base: %102 reads 10 and leaves the 2 over.
      int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : 99;
      if (digit >= base) break;
      value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
      // Reading goes on to the last digit, but the error is already recorded, so a later wrap of
      // the value does no harm.
      if (value > 0xFFFF) fail("number above 65535");
      ++pos_;
      ++digits;
    }
    if (digits == 0) fail("digits missing");
    return static_cast<std::uint16_t>(value);
  }

  // One character in double quotes is its code; two are the first plus 256
  // times the second.
  std::uint16_t quoted() {
    const std::size_t close = text_.find('"', pos_ + 1);
    // A missing closing quote counts as length 0 and is refused along with the empty literal.
    const std::size_t length = close == std::string_view::npos ? 0 : close - pos_ - 1;
    if (length != 1 && length != 2) {
      fail("quoted literal");
      return 0;
    }
    // The casts keep characters above 127 from turning negative.
    std::uint16_t value = static_cast<unsigned char>(text_[pos_ + 1]);
    if (length == 2) value = static_cast<std::uint16_t>(value + 256 * static_cast<unsigned char>(text_[pos_ + 2]));
    pos_ = close + 1;
    return value;
  }

  std::string_view nameText() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && isNameCharacter(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  std::uint16_t name() {
    const std::string_view word = nameText();
    // The first table that knows the word wins: variables, then constants, then sources. A
    // variable's entry is its number, which variable() still checks against the values given.
    if (auto found = input_.variableNumbers.find(word); found != input_.variableNumbers.end()) {
      return variable(found->second);
    }
    if (auto found = input_.constants.find(word); found != input_.constants.end()) return found->second;
    if (auto found = input_.sources.find(word); found != input_.sources.end()) return found->second;
    fail("unknown name \"" + std::string(word) + "\"");
    return 0;
  }

  std::uint16_t namedVariable() {
    const std::string_view word = nameText();
    auto found = input_.variableNumbers.find(word);
    if (found == input_.variableNumbers.end()) {
      fail("not a variable \"" + std::string(word) + "\"");
      return 0;
    }
    return variable(found->second);
  }

  std::uint16_t variable(int number) {
    if (number < 0 || number >= static_cast<int>(input_.variables.size())) {
      fail("no variable " + std::to_string(number));
      return 0;
    }
    return input_.variables[static_cast<std::size_t>(number)];
  }

  std::string_view text_;
  // Text and input are referred to, not copied, so both must outlive the evaluator.
  const EvaluationInput& input_;
  std::size_t pos_ = 0;
  std::string error_;
};

}  // namespace

Evaluation evaluateExpression(std::string_view text, const EvaluationInput& input) {
  return Evaluator(text, input).wholeExpression();
}

Evaluation evaluateCondition(std::string_view text, const EvaluationInput& input) {
  return Evaluator(text, input).wholeCondition();
}
