// The machine model on code written by hand, so that it can be trusted as
// the oracle of the compiled code: the values are worked out from the
// meaning of each opcode.
#include "tests/compiler/expr/machine_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/compiler/program_fixture.h"

namespace {

// A start address other than 0 keeps addresses apart from offsets into the byte list, so jump
// targets and the addresses in fault texts must count the origin.
constexpr unsigned kOrigin = 100;

// X, Y, Z, W are the variables 8 to 11.
MachineState withVariables(std::uint16_t x, std::uint16_t y, std::uint16_t z = 0, std::uint16_t w = 0) {
  MachineState state;
  state.variables[8] = x;
  state.variables[9] = y;
  state.variables[10] = z;
  state.variables[11] = w;
  // The registers start with recognisable values, so code that forgets to load one gives a wrong
  // result instead of passing on a zero. The cases that read #B as an operand rely on 0xBBBB:
  // 0xBBBC - 0xBBBB leaves 1.
  state.a = 0xAAAA;
  state.b = 0xBBBB;
  return state;
}

// The code is written as decimal byte values separated by blanks and is placed at `kOrigin`.
MachineRun run(const char* code, const MachineState& start) { return runMachine({bytes(code), kOrigin}, start); }

TEST(MachineModel, ComputesTheValueOfExpressionCode) {
  struct Case {
    const char* meaning;
    const char* code;
    std::uint16_t x, y, z, w;
    std::uint16_t b;        // #B at the end
    std::size_t depth = 0;  // the deepest the stack went
  };
  // A load adds the variable's number to its base code: 200 is 192 + 8, X into #B, and 137 is 128
  // + 9, Y into #A. In X*Y-Z*W the product 5*6 = 30 is pushed by 44 while 2*3 = 6 is computed; 46
  // pops the 30 into #A, 52 exchanges the registers because 22 subtracts #A from #B, and 24
  // remains. That single push is the depth of 1 in the last column; rows without that column
  // expect no push at all.
  const Case cases[] = {
      {"X+Y", "200 137 21", 3, 4, 0, 0, 7},
      {"X-5", "200 49 5 22", 3, 0, 0, 0, 65534},
      {"5-X", "48 5 136 22", 3, 0, 0, 0, 2},
      {"X+1", "200 54", 65535, 0, 0, 0, 0},
      {"X-1", "200 55", 0, 0, 0, 0, 65535},
      {"X*Y keeps the low word", "200 137 16", 0x1234, 0x100, 0, 0, 0x3400},
      {"X**Y is the high word", "200 137 16 52", 0x1234, 0x100, 0, 0, 0x12},
      {"X/Y", "200 137 15", 17, 5, 0, 0, 3},
      {"X MOD Y", "200 137 15 52", 17, 5, 0, 0, 2},
      {"X/0 sets every quotient bit", "200 137 15", 17, 0, 0, 0, 65535},
      {"X MOD 0 is X", "200 137 15 52", 17, 0, 0, 0, 17},
      {"X AND Y", "200 137 23", 0xFF0F, 0x0FF0, 0, 0, 0x0F00},
      {"X OR Y", "200 137 24", 0xFF0F, 0x0FF0, 0, 0, 0xFFFF},
      {"X XOR Y", "200 137 25", 0xFF0F, 0x0FF0, 0, 0, 0xF0FF},
      {"NOT X", "200 51", 5, 0, 0, 0, 65530},
      {"-X", "200 51 54", 5, 0, 0, 0, 65531},
      {"-1", "4 55", 0, 0, 0, 0, 65535},
      {"300", "19 44 1", 0, 0, 0, 0, 300},
      {"300 through #A", "18 44 1 52", 0, 0, 0, 0, 300},
      {"X/(Y+Z)", "201 138 21 136 52 15", 100, 3, 7, 0, 10},
      {"X MOD (Y+Z)", "201 138 21 136 52 15 52", 103, 3, 7, 0, 3},
      {"X-Y*Z", "201 138 16 136 52 22", 100, 3, 7, 0, 79},
      {"X*Y-Z*W", "200 137 16 44 202 139 16 46 52 22", 5, 6, 2, 3, 24, 1},
      {"(X+Y)*(Z+W)", "200 137 21 44 202 139 21 46 16", 1, 2, 3, 4, 21, 1},
      {"X-Y*Z-W*X", "203 136 16 44 201 138 16 46 21 51 54 136 21", 100, 3, 7, 2, 65415, 1},
      {"LO(X)+LO(Y)", "50 0 50 66 21", 0x1234, 0x0456, 0, 0, 0x8A},
      {"HI(X) into #A", "50 1 52", 0x1234, 0, 0, 0, 0x12},
      {"HI(W) into #B", "50 71", 0, 0, 0, 0xABCD, 0xAB},
      {"NOT LO(X)+LO(Y)", "50 0 52 51 52 50 66 21", 0x1234, 0x0456, 0, 0, 0x0021},
      {"#B+X", "136 21", 5, 0, 0, 0, 0xBBBB + 5},
      {"X-#B", "136 52 22", 0xBBBC, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    const MachineRun result = run(c.code, withVariables(c.x, c.y, c.z, c.w));
    // The state of a stopped run says nothing about the expression, so the test ends here and
    // shows the fault; the checks below let the remaining cases go on.
    ASSERT_TRUE(result.finished) << c.meaning << ": " << result.fault;
    EXPECT_EQ(result.state.b, c.b) << c.meaning;
    EXPECT_EQ(result.maxDepth, c.depth) << c.meaning;
    // Each word pushed has to be popped again, which the value in #B alone would not show.
    EXPECT_TRUE(result.state.stack.empty()) << c.meaning;
  }
}

TEST(MachineModel, StoresIntoVariables) {
  // A store is 224 plus the variable's number: 236 puts the 7 into variable 12, then 200 233
  // copies X into variable 9.
  const MachineRun result = run("48 7 236 200 233", withVariables(3, 0));
  ASSERT_TRUE(result.finished) << result.fault;
  EXPECT_EQ(result.state.variables[12], 7);
  EXPECT_EQ(result.state.variables[9], 3);
}

// The test code, then a conditional jump over "R=1" (48 1 236) to the end:
// R stays 0 when the jump is taken.
bool jumps(const char* test, const MachineState& start) {
  std::vector<int> code = bytes(test);
  // The end lies behind the test code, the 2 address bytes and the 3 bytes of "R=1". For "200 137
  // 22 65" that is 100 + 4 + 2 + 3 = 109, where the model ends a run normally.
  const unsigned end = kOrigin + static_cast<unsigned>(code.size()) + 2 + 3;
  // The address goes in low byte first, the order in which the model puts its words together.
  code.insert(code.end(), {static_cast<int>(end & 0xFF), static_cast<int>(end >> 8), 48, 1, 236});
  const MachineRun result = runMachine({code, kOrigin}, start);
  EXPECT_TRUE(result.finished) << test << ": " << result.fault;
  // This holds only if `start` has variable 12 at 0, as `withVariables` leaves it; falling through
  // the jump sets it to 1.
  return result.state.variables[12] == 0;
}

TEST(MachineModel, ConditionalJumps) {
  struct Case {
    const char* condition;
    const char* code;  // the jump's address follows
    std::uint16_t x, y;
    bool taken;
  };
  // The jump byte is 64 plus a condition code. Right after 22 or 55 the codes 1, 17, 4 and 20 test
  // the subtraction, unsigned, so 65535 is not below 0. Otherwise the code names a bit and its
  // wanted value: 83 is 64 + 16 + 3, bit 3 set, which holds for 8 but not for 7. The addition row
  // leaves 2 in #B, and 65 then wants bit 1 clear, so the jump is not taken.
  const Case cases[] = {
      {"X<Y", "200 137 22 65", 3, 4, true},
      {"X<Y", "200 137 22 65", 4, 4, false},
      {"X<Y", "200 137 22 65", 65535, 0, false},
      {"X>=Y", "200 137 22 81", 4, 4, true},
      {"X>=Y", "200 137 22 81", 3, 4, false},
      {"X=Y", "200 137 22 68", 9, 9, true},
      {"X=Y", "200 137 22 68", 9, 8, false},
      {"X<>Y", "200 137 22 84", 9, 8, true},
      {"X<>Y", "200 137 22 84", 9, 9, false},
      {"X=1 by a decrement", "200 55 68", 1, 0, true},
      {"X=1 by a decrement", "200 55 68", 0, 0, false},
      {"X<1 by a decrement", "200 55 65", 0, 0, true},
      {"X<1 by a decrement", "200 55 65", 1, 0, false},
      {"X,3=1", "200 83", 8, 0, true},
      {"X,3=1", "200 83", 7, 0, false},
      {"X,1=0 after a load is a bit test", "200 65", 5, 0, true},
      {"X,15=1", "200 95", 0x8000, 0, true},
      {"a test after an addition is a bit test", "200 137 21 65", 1, 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(jumps(c.code, withVariables(c.x, c.y)), c.taken) << c.condition << " X=" << c.x << " Y=" << c.y;
  }
}

TEST(MachineModel, RecordsDisplayDataAndPortWaits) {
  // The first 5 shows its two data bytes, while 5 with a count of 0 shows the registers. The
  // wait's operand byte 8 is read but not recorded; its line holds the 3 and 9 loaded just before.
  const MachineRun result = run("5 2 65 66 48 3 49 9 26 8 5 0", withVariables(0, 0));
  ASSERT_TRUE(result.finished) << result.fault;
  EXPECT_EQ(result.effects, (std::vector<std::string>{"display 65 66", "wait B=3 A=9", "display B=3 A=9"}));
}

TEST(MachineModel, StopsWithAFaultOnCodeItCannotRun) {
  struct Case {
    const char* code;
    const char* fault;
  };
  // The address in a fault is that of the instruction, not of the byte at fault: a lone 48 reports
  // 100 although its operand would be at 101. "1 100 0" jumps to itself and so runs into the
  // default step limit, whose message has no address.
  const Case cases[] = {
      {"48 1 3", "unknown opcode 3 at 102"},
      {"46", "pop from an empty stack at 100"},
      {"48", "operand missing at 100"},
      {"1 50 0", "jump to 50 outside the code at 100"},
      {"1 100 0", "no end after 10000 instructions"},
      {"50 40", "byte operand 40 of 50 at 100"},
  };
  for (const Case& c : cases) {
    const MachineRun result = run(c.code, withVariables(0, 0));
    EXPECT_FALSE(result.finished) << c.code;
    EXPECT_EQ(result.fault, c.fault) << c.code;
  }
}

}  // namespace
