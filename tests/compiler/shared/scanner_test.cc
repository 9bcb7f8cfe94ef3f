/*
 * Checks Scanner, which walks over one text and hands out operators, numbers, quoted strings and
 * names from a one-based position. A reader leaves the position behind what it took, so the next
 * call goes on there, and leaves it alone when nothing fits.
 */
#include "compiler/shared/scanner.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(Scanner, OperatorsOfConstantsAndOfExpressions) {
  struct Case {
    std::string_view text;
    // With the expression set "//" is one operator, 'M', and reading ends at 3; the constant set
    // takes a single '/' and ends at 2.
    Operators set;
    char op;          // 0: no operator
    std::size_t end;  // the position behind it
  } cases[] = {
      {"//2", Operators::kConstant, '/', 2},   {"//2", Operators::kExpression, 'M', 3},
      {"**2", Operators::kConstant, '*', 2},   {"**2", Operators::kExpression, 'L', 3},
      {"&2", Operators::kConstant, 0, 1},      {"&2", Operators::kExpression, 'A', 2},
      {"^2", Operators::kExpression, 'X', 2},  {"|2", Operators::kExpression, 'O', 2},
      {"MOD 2", Operators::kConstant, 'M', 5}, {"XOR 2", Operators::kExpression, 'X', 5},
      {"AND(2)", Operators::kConstant, 0, 1},  {"OR", Operators::kExpression, 0, 1},
      {"-2", Operators::kConstant, '-', 2},    {"", Operators::kExpression, 0, 1},
  };
  for (const Case& c : cases) {
    Scanner scan(c.text);
    EXPECT_EQ(scan.readOperator(c.set), c.op) << c.text;
    EXPECT_EQ(scan.pos(), c.end) << c.text;
  }
}

TEST(Scanner, ReadersStopAtTheEndAndKeepTheirPlaceWhenNothingStandsThere) {
  Scanner scan(" ,X", 1);
  int size = 0;
  scan.readNumber(size);
  // The blanks and commas a literal may stand behind are not passed over in
  // vain.
  EXPECT_EQ(size, 0);
  EXPECT_EQ(scan.pos(), 1u);

  Scanner binary("%101", 1);
  EXPECT_EQ(binary.readNumber(size), 5);
  // The size is 1 although the literal takes four characters, so it is no character count.
  EXPECT_EQ(size, 1);
  EXPECT_TRUE(binary.atEnd());
  EXPECT_EQ(binary.peek(), kPastEnd);

  Scanner quoted("\"AB\"C", 1);
  EXPECT_EQ(quoted.readQuoted(), "\"AB\"");
  EXPECT_EQ(quoted.readName(), "C");
  Scanner open("\"AB", 1);
  EXPECT_EQ(open.readQuoted(), "\"AB");
  EXPECT_TRUE(open.atEnd());
}

}  // namespace
