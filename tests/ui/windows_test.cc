/*
 * Draws status lines, error lines, frames, windows and a message box on the fixture's screen and
 * reads back characters, colours and the window left set. The tests steer the toolkit through the
 * fixture's members: czechInput switches accent folding, cursorLine feeds the status line, and
 * statusMsgShown reports that an error was shown. Calls within a test build on each other, as what
 * one has drawn shows how far the next one reaches.
 */
#include "ui/windows.h"

#include <string>

#include "platform/cp852.h"
#include "ui_fixture.h"

namespace {

using WindowsTest = UiTest;

// The double-line box characters in CP852. They lie above 127, so where char is signed they are
// negative, and comparing them with a cell's character needs the cast back to uint8_t.
const char kTopLeft = static_cast<char>(201), kTopRight = static_cast<char>(187);
const char kBottomLeft = static_cast<char>(200), kBottomRight = static_cast<char>(188);
const char kHorizontal = static_cast<char>(205), kVertical = static_cast<char>(186);

// Both ends of the column range are included.
void expectColours(const Screen& screen, int row, int from, int to, std::uint8_t fg, std::uint8_t bg) {
  for (int column = from; column <= to; ++column) {
    EXPECT_EQ(screen.cell(column, row).fg, fg) << "column " << column << " row " << row;
    EXPECT_EQ(screen.cell(column, row).bg, bg) << "column " << column << " row " << row;
  }
}

TEST_F(WindowsTest, StatusLineHintsCarryTheLineNumber) {
  cursorLine = 41;
  showStatusLine(ui, "1");
  // The line counts from 0 and is shown from 1, so 41 gives "42". Blanks fill the text up to 77
  // characters, columns 2 to 78.
  EXPECT_EQ(screen().text(25, 2, 77),
            std::string("42") +
                std::string("   Alt:do nabídky   Shift+posun:vymezí blok   Ctrl+V:vloží schránku  (F1)"_cp852) + "  ");
  expectColours(screen(), 25, 2, 78, kWhite, kCyan);
  EXPECT_EQ(screen().cell(79, 25).ch, ' ');
  EXPECT_EQ(screen().cell(79, 25).bg, kBlack);  // untouched

  cursorLine = 9999;
  showStatusLine(ui, "2");
  EXPECT_EQ(screen().text(25, 2, 77),
            std::string("10000") + std::string("   Ctrl+C: kopie do schránky   Ctrl+X: vystřihne do schránky"_cp852) +
                std::string(12, ' '));
}

TEST_F(WindowsTest, StatusLineTextIsExactly77Characters) {
  showStatusLine(ui, std::string(90, 'x'));
  EXPECT_EQ(screen().text(25, 2, 78), std::string(77, 'x') + " ");
  // 9 characters and 68 blanks make 77, which wipes out the x's of the longer line before.
  showStatusLine(ui, " ESC=zpět"_cp852);
  EXPECT_EQ(screen().text(25, 2, 77), std::string(" ESC=zpět"_cp852) + std::string(68, ' '));
  czechInput = false;
  showStatusLine(ui, " ESC=zpět"_cp852);
  EXPECT_EQ(screen().text(25, 2, 9), " ESC=zpet");
}

TEST_F(WindowsTest, ErrorLineIsRedThenCyanAndStaysForTheNextTurn) {
  // A full line of h's makes visible where the error line stops erasing.
  showStatusLine(ui, std::string(77, 'h'));
  showErrorLine(ui, "chybný kontrolní součet"_cp852);
  const std::string_view message = "chybný kontrolní součet"_cp852;
  EXPECT_TRUE(statusMsgShown);
  EXPECT_EQ(screen().text(25, 2, message.size()), message);
  // The message has 23 characters: red in columns 2 to 24, then 49 cyan blanks in columns 25 to
  // 73.
  expectColours(screen(), 25, 2, 1 + static_cast<int>(message.size()), kWhite, kRed);
  expectColours(screen(), 25, 2 + static_cast<int>(message.size()), 73, kWhite, kCyan);
  EXPECT_EQ(screen().text(25, 2 + message.size(), 72 - message.size()), std::string(72 - message.size(), ' '));
  EXPECT_EQ(screen().text(25, 74, 5), "hhhhh");  // past column 73 the old line stands
}

TEST_F(WindowsTest, LongErrorNeverScrollsTheScreen) {
  screen().gotoXY(1, 1);
  screen().write("menu");
  showErrorLine(ui, std::string(100, 'e'));
  EXPECT_EQ(screen().text(1, 1, 4), "menu");
  // The text is cut to 78 characters, columns 2 to 79. Column 80 stays blank, since writing the
  // bottom right cell could scroll the screen and move "menu" off row 1.
  EXPECT_EQ(screen().text(25, 2, 79), std::string(78, 'e') + " ");
}

TEST_F(WindowsTest, FrameWithTheLongestTitleHasNoLineAfterIt) {
  // Inner area 10-20: a title of 20 - 10 - 3 = 7 characters.
  drawDoubleFrame(ui, 10, 5, 20, 7, "ABCDEFG");
  // The frame lies one cell outside the inner area: row 4, columns 9 to 21. Two corners, two line
  // characters and the title between its blanks make 2 + 2 + 9 = 13.
  EXPECT_EQ(screen().text(4, 9, 13), kTopLeft + std::string(2, kHorizontal) + " ABCDEFG " + kTopRight);
  for (int row = 5; row <= 7; ++row) {
    EXPECT_EQ(screen().cell(9, row).ch, static_cast<std::uint8_t>(kVertical));
    EXPECT_EQ(screen().cell(21, row).ch, static_cast<std::uint8_t>(kVertical));
    EXPECT_EQ(screen().text(row, 10, 11), std::string(11, ' '));
  }
  EXPECT_EQ(screen().text(8, 9, 13), kBottomLeft + std::string(11, kHorizontal) + kBottomRight);

  drawDoubleFrame(ui, 10, 15, 20, 16, "");
  EXPECT_EQ(screen().text(14, 9, 13), kTopLeft + std::string(11, kHorizontal) + kTopRight);
  drawDoubleFrame(ui, 10, 18, 20, 19, "TOO LONG TITLE");
  EXPECT_EQ(screen().text(17, 9, 13), kTopLeft + std::string(2, kHorizontal) + " TOO LON " + kTopRight);
}

TEST_F(WindowsTest, FramedWindowIsGreyInsideABlackFrame) {
  czechInput = false;
  openFramedWindow(ui, 31, 11, 49, 11, "Výběr"_cp852);
  EXPECT_EQ(screen().text(10, 31, 9), std::string(2, kHorizontal) + std::string(" Výběr "_cp852));  // unfolded
  expectColours(screen(), 10, 30, 50, kBlack, kLightGrey);
  for (int column = 31; column <= 49; ++column) EXPECT_EQ(screen().cell(column, 11).bg, kLightGrey);
  // The window left set is the inner area, without the frame.
  EXPECT_EQ(screen().window(), (WindowRect{31, 11, 49, 11}));
  EXPECT_EQ(screen().foreground(), kWhite);
}

TEST_F(WindowsTest, TitledWindowHasABlueTitleRowOverAGreenBody) {
  czechInput = false;
  openTitledWindow(ui, 24, 13, 54, 23, "Příjem hodnoty"_cp852);
  // This title is folded to plain letters, unlike the framed window's above.
  EXPECT_EQ(screen().text(13, 24, 16), " Prijem hodnoty ");
  expectColours(screen(), 13, 24, 54, kWhite, kBlue);
  expectColours(screen(), 14, 24, 54, kWhite, kGreen);
  expectColours(screen(), 23, 24, 54, kWhite, kGreen);
  EXPECT_EQ(screen().window(), (WindowRect{24, 14, 54, 23}));

  // The first call left its body set as the window, so the full screen is restored before the next
  // one.
  screen().fullScreenWindow();
  openTitledWindow(ui, 2, 3, 5, 4, "");
  EXPECT_EQ(screen().cell(2, 3).bg, kBlack);  // no title: row y1 untouched
  EXPECT_EQ(screen().cell(2, 4).bg, kGreen);
}

TEST_F(WindowsTest, MessageBoxAndParkedCursor) {
  showMessageBox(ui, "   Uložit změny? a/n"_cp852);
  // The text goes on the middle one of the box's three rows: 20 characters and 5 blanks fill its
  // 25 columns.
  EXPECT_EQ(screen().text(11, 28, 25), std::string("   Uložit změny? a/n"_cp852) + "     ");
  expectColours(screen(), 10, 28, 52, kWhite, kMagenta);
  EXPECT_EQ(screen().foreground(), kBlack);
  EXPECT_EQ(screen().window(), (WindowRect{28, 10, 52, 12}));

  parkCursor(ui);
  // Parking replaces the message box's window with one that leaves out rows 24 and 25.
  EXPECT_EQ(screen().window(), (WindowRect{1, 1, 80, 23}));
  EXPECT_EQ(screen().cell(1, 1).bg, kCyan);
  EXPECT_EQ(screen().cursorColumn(), 1);
  EXPECT_EQ(screen().cursorRow(), 1);
}

}  // namespace
