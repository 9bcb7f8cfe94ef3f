/*
 * Draws the fixed parts of the display: the status line, the message box, and framed or titled
 * windows. Positions count from the current window, so the status-line functions need the full
 * screen to be current, while the window openers set their own. Most of these functions leave
 * their window and colours behind for the text that follows; drawDoubleFrame restores the caller's
 * window.
 */
#include "ui/windows.h"

#include <cstdint>

#include "platform/cp852.h"
#include "platform/short_str.h"
#include "platform/text.h"
#include "ui/text_output.h"

namespace {

constexpr int kStatusRow = 25;
constexpr std::size_t kStatusWidth = 77;
constexpr std::size_t kErrorPaddedWidth = 72;
constexpr std::size_t kErrorMaxWidth = 78;  // columns 2-79

constexpr std::string_view kEditingHints =
    "   Alt:do nabídky   Shift+posun:vymezí blok   Ctrl+V:vloží schránku  (F1)"_cp852;
constexpr std::string_view kSelectionHints = "   Ctrl+C: kopie do schránky   Ctrl+X: vystřihne do schránky"_cp852;

constexpr char kTopLeft = static_cast<char>(201);
constexpr char kTopRight = static_cast<char>(187);
constexpr char kBottomLeft = static_cast<char>(200);
constexpr char kBottomRight = static_cast<char>(188);
constexpr char kHorizontal = static_cast<char>(205);
constexpr char kVertical = static_cast<char>(186);

// A negative count gives an empty string; converted directly to size_t it would become a huge
// length.
ShortStr repeated(int count, char ch) { return ShortStr(count > 0 ? static_cast<std::size_t>(count) : 0, ch); }

}  // namespace

void fullScreenWindow(UiContext& ui) { ui.screen().fullScreenWindow(); }

// Leaves rows 1 to 23 as the window and cyan on cyan as the colours, so whoever draws next must
// set both.
void parkCursor(UiContext& ui) {
  Screen& screen = ui.screen();
  screen.setWindow(1, 1, Screen::kColumns, 23);
  screen.setForeground(kCyan);
  screen.setBackground(kCyan);
  screen.write(" ");
  screen.gotoXY(1, 1);
}

void showStatusLine(UiContext& ui, std::string_view text) {
  Screen& screen = ui.screen();
  screen.setForeground(kWhite);
  screen.setBackground(kCyan);
  screen.gotoXY(2, kStatusRow);
  ShortStr line(text);
  if (text == "1" || text == "2") {
    line = wordToText(static_cast<std::uint16_t>(ui.statusLine.cursorLine() + 1));
    line += text == "1" ? kEditingHints : kSelectionHints;
  }
  line.resize(kStatusWidth);
  writeText(ui, line);
}

void showErrorLine(UiContext& ui, std::string_view text) {
  Screen& screen = ui.screen();
  const std::string_view shown = text.substr(0, kErrorMaxWidth);
  screen.gotoXY(2, kStatusRow);
  screen.setForeground(kWhite);
  screen.setBackground(kRed);
  writeText(ui, shown);
  screen.setBackground(kCyan);
  // The padding is cyan, so red stands behind the message alone: 50 characters are followed by 22
  // blanks. The test keeps the unsigned subtraction from wrapping.
  if (shown.size() < kErrorPaddedWidth) screen.write(ShortStr(kErrorPaddedWidth - shown.size(), ' '));
  ui.statusLine.messageShown();
}

void showMessageBox(UiContext& ui, std::string_view text) {
  Screen& screen = ui.screen();
  screen.setWindow(28, 10, 52, 12);
  screen.setForeground(kWhite);
  screen.setBackground(kMagenta);
  screen.clearWindow();
  screen.newLine();
  writeText(ui, text);
  screen.setForeground(kBlack);
}

// The frame lies one cell outside the given rectangle, which therefore needs a free row and column
// on every side.
void drawDoubleFrame(UiContext& ui, int x1, int y1, int x2, int y2, std::string_view title) {
  Screen& screen = ui.screen();
  const WindowRect caller = screen.window();
  screen.fullScreenWindow();

  // The corner, two bars and two blanks take 5 of the x2 - x1 + 2 cells before the right corner.
  // For x1 = 10 and x2 = 30 that leaves 17 for the title, and a title that long leaves no bars to
  // add after it.
  const int titleRoom = x2 - x1 - 3;
  if (titleRoom < 0 || title.size() > static_cast<std::size_t>(titleRoom)) {
    title = title.substr(0, titleRoom < 0 ? 0 : static_cast<std::size_t>(titleRoom));
  }
  ShortStr top = ShortStr(1, kTopLeft) + repeated(2, kHorizontal);
  if (!title.empty()) top += ShortStr(" ") + title + " ";
  top += repeated(x2 - x1 + 2 - static_cast<int>(top.size()), kHorizontal);  // from column x1 - 1 up to x2
  screen.gotoXY(x1 - 1, y1 - 1);
  screen.write(top);
  screen.gotoXY(x2 + 1, y1 - 1);
  screen.write(ShortStr(1, kTopRight));

  for (int row = y1; row <= y2; ++row) {
    screen.gotoXY(x1 - 1, row);
    screen.write(ShortStr(1, kVertical));
    screen.gotoXY(x2 + 1, row);
    screen.write(ShortStr(1, kVertical));
  }

  screen.gotoXY(x1 - 1, y2 + 1);
  screen.write(ShortStr(1, kBottomLeft) + repeated(x2 - x1 + 1, kHorizontal) + ShortStr(1, kBottomRight));

  screen.setWindow(caller.left, caller.top, caller.right, caller.bottom);
}

void openFramedWindow(UiContext& ui, int x1, int y1, int x2, int y2, std::string_view title) {
  Screen& screen = ui.screen();
  screen.fullScreenWindow();
  screen.setForeground(kBlack);
  screen.setBackground(kLightGrey);
  drawDoubleFrame(ui, x1, y1, x2, y2, title);
  screen.setWindow(x1, y1, x2, y2);
  screen.clearWindow();
  screen.setForeground(kWhite);
}

// Row y1 is reserved for the title even when there is none: it is then left undrawn and the body
// still starts at y1 + 1. The body stays the current window, white on green.
void openTitledWindow(UiContext& ui, int x1, int y1, int x2, int y2, std::string_view title) {
  Screen& screen = ui.screen();
  screen.setForeground(kWhite);
  if (!title.empty()) {
    screen.setWindow(x1, y1, x2, y1);
    screen.setBackground(kBlue);
    screen.clearWindow();
    screen.write(" ");
    writeText(ui, title);
  }
  screen.setWindow(x1, y1 + 1, x2, y2);
  screen.setBackground(kGreen);
  screen.clearWindow();
}
