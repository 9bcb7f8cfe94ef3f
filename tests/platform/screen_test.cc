#include "platform/screen.h"

#include <gtest/gtest.h>

TEST(Screen, WritesWrapAtTheWindowEdgeAndScrollAtItsLastRow) {
  Screen screen;
  screen.setWindow(11, 5, 13, 6);  // 3 columns, 2 rows
  screen.setBackground(kBlue);
  screen.clearWindow();
  screen.write("abcdef");
  // The last cell of the last row scrolled the window: the cursor is at the
  // start of a fresh last row.
  EXPECT_EQ(screen.text(5, 11, 3), "def");
  EXPECT_EQ(screen.text(6, 11, 3), "   ");
  EXPECT_EQ(screen.whereX(), 1);
  EXPECT_EQ(screen.whereY(), 2);
  screen.write("g");
  EXPECT_EQ(screen.text(5, 11, 3), "def");
  EXPECT_EQ(screen.text(6, 11, 3), "g  ");
  EXPECT_EQ(screen.cell(12, 6).bg, kBlue);
  EXPECT_EQ(screen.text(5, 10, 1), " ");  // outside the window untouched
  EXPECT_EQ(screen.cell(10, 5).bg, kBlack);
}

TEST(Screen, CursorIsWindowRelativeAndIgnoresOutsidePositions) {
  Screen screen;
  screen.setWindow(30, 10, 51, 12);
  screen.gotoXY(22, 3);
  EXPECT_EQ(screen.cursorColumn(), 51);
  EXPECT_EQ(screen.cursorRow(), 12);
  screen.gotoXY(23, 1);
  EXPECT_EQ(screen.whereX(), 22);
  screen.setWindow(0, 1, 80, 25);  // invalid: kept
  EXPECT_EQ(screen.window().left, 30);
}

TEST(Screen, ControlBytesMoveTheCursor) {
  Screen screen;
  screen.write("ab\rX\nY\bZ");
  EXPECT_EQ(screen.text(1, 1, 3), "Xb ");
  EXPECT_EQ(screen.text(2, 1, 3), " Z ");
  // The cursor's move alone is a change the terminal must show.
  for (std::string_view move : {"\r", "\n", "\b"}) {
    const std::uint64_t before = screen.version();
    screen.write(move);
    EXPECT_GT(screen.version(), before) << int{move[0]};
  }
}

TEST(Screen, ClearingUsesTheCurrentColours) {
  Screen screen;
  screen.setForeground(kWhite);
  screen.setBackground(kCyan);
  screen.gotoXY(79, 25);
  screen.clearToEndOfLine();
  EXPECT_EQ(screen.cell(79, 25), (Cell{' ', kWhite, kCyan}));
  EXPECT_EQ(screen.cell(78, 25), (Cell{' ', kLightGrey, kBlack}));
}
