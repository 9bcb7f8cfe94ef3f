#include "link/stepping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link_ui_fixture.h"
#include "module_script.h"
#include "platform/cp852.h"
#include "platform/key_codes.h"

namespace {

TEST(WatchText, TheFourFormatsOf0x4142) {
  EXPECT_EQ(watchText(0x4142, 'a'), "16706");
  EXPECT_EQ(watchText(0x4142, 'b'), "%01000001 01000010");
  EXPECT_EQ(watchText(0x4142, 'c'), "$4142");
  EXPECT_EQ(watchText(0x4142, 'd'), "\"AB\"");
  EXPECT_EQ(watchText(0x4142, 'x'), "16706");
  EXPECT_EQ(watchText(0x00AF, 'c'), "$00AF");
  // Bytes that would move the cursor show as blanks.
  EXPECT_EQ(watchText(0x0A41, 'd'), "\" A\"");
}

class SteppingTest : public LinkUiTest {
 protected:
  struct RecordingView : SteppingView {
    void drawText() override { ++texts; }
    void showLine(std::uint16_t line) override { lines.push_back(line); }
    int texts = 0;
    std::vector<std::uint16_t> lines;
  };

  // A stop block: variable k holds `base` + k, then the address.
  static Bytes stopBlock(std::uint16_t address, std::uint16_t base = 0x100) {
    Bytes bytes;
    for (std::uint16_t k = 0; k < 16; ++k) {
      const auto value = static_cast<std::uint16_t>(base + k);
      bytes.push_back(std::uint8_t(value & 0xFF));
      bytes.push_back(std::uint8_t(value >> 8));
    }
    bytes.push_back(std::uint8_t(address & 0xFF));
    bytes.push_back(std::uint8_t(address >> 8));
    return bytes;
  }
  void stopAt(std::uint16_t address, int afterTicks, std::uint16_t base = 0x100) {
    serial.arrive(stopBlock(address, base), afterTicks * kTick, kTick);
  }

  // Runs the stepping mode with three watch names; the test's keys must end it.
  void run(std::vector<ShortStr> names = {"A", "POCT", "SOUCET"}) {
    EXPECT_TRUE(link.openLine());
    WatchWindow watch(ui, std::move(names), stepTypes);
    runStepping(ui, link, values, points, watch, view);
  }
  // The value of watch row r as shown.
  std::string valueShown(int row, int width = 18) { return cells(3 + row, 61, width); }

  ShortStr stepTypes = "aaaaaaaaaaaaaaaa";
  std::vector<SteppingPoint> points{{123, 5}, {127, 6}};
  ModuleValues values{};
  RecordingView view;
};

TEST_F(SteppingTest, EachStopShowsItsLineAndValuesAndSpaceStepsOn) {
  stopAt(123, 20);
  // The step byte is answered, and the module stops at the next point.
  playScript(serial, {{2, {{0}, 3}}, {2, {stopBlock(127, 0x200), 100, 1}}});
  console.keyAt(300 * kTick, ' ');
  console.keyAt(1000 * kTick, key::kEsc);
  run();
  // The stop answers 0 (a stepping point), the step command between them.
  EXPECT_EQ(serial.writtenBytes(), (Bytes{0, 0, 0}));
  EXPECT_EQ(view.lines, (std::vector<std::uint16_t>{5, 6}));
  EXPECT_EQ(values[0], 0x200);
  EXPECT_EQ(values[16], 127);
  EXPECT_EQ(cells(3, 50, 9), " Proměnné"_cp852);
  EXPECT_EQ(cells(4, 50, 17), "         A=512   ");
  EXPECT_EQ(cells(5, 50, 17), "      POCT=513   ");
  EXPECT_EQ(cells(25, 2, 42), "MEZERA:další krok  šipky:formát  ESC:konec"_cp852);
  EXPECT_FALSE(console.keysLeft());
}

TEST_F(SteppingTest, TheStopIsAnsweredOnceTheLineHasBeenQuietForFourTicks) {
  stopAt(123, 20);  // 34 bytes a tick apart: the last at tick 53
  console.keyAt(300 * kTick, key::kEsc);
  run();
  ASSERT_EQ(serial.writtenBytes(), Bytes{0});
  EXPECT_EQ(serial.written[0].atNs, (53 + 4) * kTick);
}

TEST_F(SteppingTest, AStopAtNoSteppingPointIsAnsweredWithOneAndNotShown) {
  stopAt(999, 20);
  playScript(serial, {{1, {stopBlock(127), 30, 1}}});
  console.keyAt(600 * kTick, key::kEsc);
  run();
  EXPECT_EQ(serial.writtenBytes(), (Bytes{1, 0}));
  EXPECT_EQ(view.lines, std::vector<std::uint16_t>{6});
}

TEST_F(SteppingTest, ArrowsChooseARowAndCycleItsFormat) {
  stepTypes = "bxaaaaaaaaaaaaaa";
  stopAt(123, 20, 0x4142);
  std::int64_t at = 300;
  for (std::uint8_t scanCode :
       {scan::kRight, scan::kRight, scan::kRight, scan::kDown, scan::kLeft, scan::kUp, scan::kUp}) {
    console.keyAt(at++ * kTick, 0, scanCode);
  }
  console.keyAt(400 * kTick, key::kEsc);

  run();
  // b -> c -> d -> a on row 1; row 2's "x" became "a" and then, going left, "d".
  EXPECT_EQ(stepTypes, "adaaaaaaaaaaaaaa");
  EXPECT_EQ(valueShown(1, 5), "16706");
  EXPECT_EQ(valueShown(2, 4), "\"AC\"");
  // Up from row 2 to row 1, then up again round to row 3.
  EXPECT_EQ(console.screen().cursorRow(), 6);
  EXPECT_EQ(console.screen().cursorColumn(), 61);
}

TEST_F(SteppingTest, RightTurnsBinaryIntoHexadecimal) {
  stepTypes = "baaaaaaaaaaaaaaa";
  stopAt(123, 20, 0x4142);
  console.keyAt(300 * kTick, 0, scan::kRight);
  console.keyAt(400 * kTick, key::kEsc);
  run({"A"});
  // The window is drawn afresh: nothing of the longer binary text is left.
  EXPECT_EQ(valueShown(1, 18), "$4142             ");
  EXPECT_EQ(stepTypes, "caaaaaaaaaaaaaaa");
}

TEST_F(SteppingTest, ANameStandsRightAlignedBeforeItsValue) {
  stopAt(123, 20, 7);
  console.keyAt(300 * kTick, key::kEsc);
  run({"ABCD", "ABCDEFGHI"});
  // Body column 1 is screen column 50: the name in 7-10, "=" in 11.
  EXPECT_EQ(cells(4, 50, 13), "      ABCD=7 ");
  EXPECT_EQ(cells(5, 50, 13), " ABCDEFGHI=8 ");
  EXPECT_EQ(cells(6, 50, 13), "             ");
}

TEST_F(SteppingTest, AnUnansweredStepIsSentAgainUntilEsc) {
  serial.echo = false;
  stopAt(123, 20);
  console.keyAt(300 * kTick, key::kEnter);
  console.keyAt(300 * kTick + 27 * 4 * kTick + kTick, key::kEsc);
  run();
  // The stop answer, then the step byte every 27 ticks: 11 for its echo,
  // which does not come, 16 for the module's answer.
  const Bytes sent = serial.writtenBytes();
  ASSERT_EQ(sent.size(), 1u + 5);
  for (std::size_t i = 2; i < sent.size(); ++i) {
    EXPECT_EQ(serial.written[i].atNs - serial.written[i - 1].atNs, 27 * kTick) << i;
  }
}

TEST_F(SteppingTest, KeysAreTakenWhileTheModuleRuns) {
  // No block at all: the watch stands and the keys still work.
  console.keyAt(500 * kTick, 0, scan::kUp);
  console.keyAt(900 * kTick, 0, scan::kAltF4);
  run();
  EXPECT_TRUE(serial.written.empty());
  EXPECT_TRUE(view.lines.empty());
  // The wait that brought no block shows the values it starts from.
  EXPECT_EQ(cells(4, 50, 17), "         A=0     ");
  EXPECT_EQ(console.screen().cursorRow(), 6);
  EXPECT_LT(now(), 1200 * kTick);
}

}  // namespace
