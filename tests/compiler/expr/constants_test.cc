/*
 * Checks how literals, constant operands and pause times are read from source text: the value, its
 * size or kind and, in some tests, the 1-based position where reading stopped. The literal and
 * pause tests call their parsers with text alone, while the operand tests go through a fixture
 * whose compile context supplies the name table, the clock and the flag for data names.
 */
#include "compiler/expr/constants.h"

#include <gtest/gtest.h>

#include "../context_fixture.h"
#include "compiler/names/names.h"

namespace {

TEST(ParseNumberTest, LiteralForms) {
  struct Case {
    std::string_view text;
    int value;
    int size;
    std::size_t end;  // 1-based position behind the literal
  };
  // The size follows the digits written as well as the value: 255 takes one byte, but 0001 takes
  // two, and so do %000000001 with its nine digits and $0FF with its three. In a two-character
  // literal the second character is the high byte, so "AB" is 65 + 256*66 = 16961.
  const Case cases[] = {
      {"5", 5, 1, 2},           {"255", 255, 1, 4},       {"256", 256, 2, 4},      {"0001", 1, 2, 5},
      {"65535", 65535, 2, 6},   {"70000", 0, 0, 1},       {"\"AB\"", 16961, 2, 5}, {"\"A\"", 65, 1, 4},
      {"%00001111", 15, 1, 10}, {"%000000001", 1, 2, 11}, {"%102", 0, 0, 1},       {"%", 0, 0, 1},
      {"$0FF", 255, 2, 5},      {"$ff", 255, 1, 4},       {"$12345", 0, 0, 1},     {" ,7", 7, 1, 4},
      {"$2)", 2, 1, 3},         {"X", 0, 0, 1},
  };
  for (const Case& c : cases) {
    std::size_t pos = 1;
    // Starting from -1 makes sure that a refused literal really sets the size to 0.
    int size = -1;
    std::uint16_t value = ParseNumber(c.text, pos, size);
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(size, c.size) << c.text;
    if (c.size > 0) {
      EXPECT_EQ(pos, c.end) << c.text;
    }
  }
}

class EvalConstOperandTest : public ::testing::Test {
 protected:
  ContextFixture f;

  // Restarts at position 1, so whatever pos held before does not matter; afterwards it tells where
  // the operand ended.
  std::uint16_t eval(std::string_view text, OperandKind& kind, std::size_t& pos) {
    pos = 1;
    return EvalConstOperand(f.ctx, text, pos, kind);
  }
};

TEST_F(EvalConstOperandTest, ValuesAndKinds) {
  NameTable& names = f.ctx.names.names;
  names.entries[7] = NameEntry{"THREE", 3, 0};
  names.entries[8] = NameEntry{"TAB", 100, 2};
  names.nextFree = 9;
  struct Case {
    std::string_view text;
    int value;
    OperandKind kind;
  };
  // Products and word operators bind before sums and run left to right: 6 AND 3 OR 8 is 2 OR 8, so
  // 10. THREE counts as a word although its value is 3. A sum of eighteen ones is accepted, one of
  // nineteen is refused.
  const Case cases[] = {
      {"2+3*4", 14, kByte},
      {"255", 255, kByte},
      {"256", 256, kWord},
      {"0255", 255, kWord},
      {"65535", 65535, kWord},
      {"65536", 0, kUnknownName},
      {",12", 12, kByte},
      {"-1", 65535, kWord},
      {"10 MOD 4 + 1", 3, kByte},
      {"5 6", 0, kMalformed},
      {"THREE", 3, kWord},
      {"2*3-1", 5, kByte},
      {"-2*3+10", 4, kByte},
      {"6 AND 3 OR 8", 10, kByte},
      {"NOT 0", 65535, kWord},
      {"NOT THREE", 65532, kWord},
      {"300/2", 150, kWord},
      {"\"A\"+1", 66, kByte},
      {"LATER+1", 0, kUnknownName},
      {"*5", 0, kMalformed},
      {"", 0, kMissing},
      {" ,5", 0, kMissing},
      {"5;", 5, kMissing},
      {")", 0, kMissing},
      {"7/0", 0, kMalformed},
      {"7 MOD 0", 0, kMalformed},
      {"1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1", 18, kByte},
      {"1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1", 0, kMalformed},
      {"GETSEC", 0, kByte},
  };
  for (const Case& c : cases) {
    OperandKind kind = kMalformed;
    std::size_t pos = 0;
    std::uint16_t value = eval(c.text, kind, pos);
    EXPECT_EQ(kind, c.kind) << c.text;
    // The value column counts for these two kinds; the others are compared by kind alone.
    if (c.kind == kByte || c.kind == kWord) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST_F(EvalConstOperandTest, StopsAtTheOperandsEndAndFlagsDataNames) {
  NameTable& names = f.ctx.names.names;
  names.entries[7] = NameEntry{"TAB", 100, 2};
  names.nextFree = 8;
  OperandKind kind = kMissing;
  std::size_t pos = 0;
  EXPECT_EQ(eval("TAB+1,7", kind, pos), 101);
  EXPECT_EQ(pos, 6u);
  EXPECT_TRUE(f.ctx.expr.DataTargetFlag);
  eval("5)", kind, pos);
  EXPECT_EQ(pos, 2u);
  EXPECT_FALSE(f.ctx.expr.DataTargetFlag);
  // Raises the flag again, so that the 300 behind it has to clear it.
  eval("TAB", kind, pos);
  EXPECT_EQ(eval("300", kind, pos), 300);
  EXPECT_EQ(pos, 4u);
  EXPECT_FALSE(f.ctx.expr.DataTargetFlag);
  // An unknown name takes the operand up to the next separator with it.
  eval("LATER+2,3", kind, pos);
  EXPECT_EQ(kind, kUnknownName);
  EXPECT_EQ(pos, 8u);
}

TEST_F(EvalConstOperandTest, TimeNamesReadTheClock) {
  f.clock.set(DateTime{2027, 3, 14, 15, 9, 26, 0, 0});
  OperandKind kind = kMissing;
  std::size_t pos = 0;
  EXPECT_EQ(eval("GETSEC", kind, pos), 26);
  EXPECT_EQ(eval("GETHOUR*60+GETMIN", kind, pos), 909);
  EXPECT_EQ(eval("GETYEAR", kind, pos), 2027);
  EXPECT_EQ(kind, kWord);
  EXPECT_EQ(eval("GETDW", kind, pos), 0);
  EXPECT_EQ(kind, kByte);
}

TEST(ParsePauseTimeTest, HundredthsOfASecond) {
  struct Case {
    std::string_view text;
    int hundredths;
  };
  // Digits past the second decimal are dropped, so 1.234 gives 123. Results are capped at 65535,
  // which 655.36 would pass by one.
  const Case cases[] = {{"0.1", 10},    {"31.8", 3180}, {".5", 50},       {"5.", 500},
                        {"1.234", 123}, {" ;2", 200},   {"99999", 65535}, {"655.36", 65535}};
  for (const Case& c : cases) {
    std::size_t pos = 1;
    OperandKind kind = kMissing;
    EXPECT_EQ(ParsePauseTime(c.text, pos, kind), c.hundredths) << c.text;
    EXPECT_EQ(kind, kByte) << c.text;
  }
  std::size_t pos = 1;
  OperandKind kind = kByte;
  ParsePauseTime(" ,", pos, kind);
  EXPECT_EQ(kind, kMissing);
}

}  // namespace
