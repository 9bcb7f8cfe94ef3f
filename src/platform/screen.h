// Screen: the 80x25 colour text screen everything draws on.
//
// A grid of cells (a CP852 byte, a foreground colour 0-15 and a background
// colour 0-7), one current window (a clipping rectangle in full-screen
// columns 1-80 and rows 1-25), a cursor and the current colours. Positions
// given to the cursor are relative to the window and count from (1,1).
// Writing puts each byte at the cursor in the current colours and advances
// the cursor; past the window's right edge it wraps to column 1 of the next
// row, and from the window's last row it scrolls the window up by one row.
// Control bytes 7 (bell, ignored), 8 (back one column), 10 (next row) and 13
// (column 1) move the cursor instead of being shown, as on a text-mode
// console; every other byte is shown with its code-page glyph.
//
// The screen only holds cells. Showing them is the Terminal's job; `version`
// grows with every change so a renderer can skip unchanged frames.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// clang-format off
enum Colour : std::uint8_t {
  kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5, kBrown = 6,
  kLightGrey = 7, kDarkGrey = 8, kLightBlue = 9, kLightGreen = 10, kLightCyan = 11,
  kLightRed = 12, kLightMagenta = 13, kYellow = 14, kWhite = 15,
};
// clang-format on

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t fg = kLightGrey;
  std::uint8_t bg = kBlack;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct WindowRect {
  int left = 1, top = 1, right = 80, bottom = 25;
  friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

class Screen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  // Makes the rectangle (full-screen coordinates, inclusive) the current
  // window and puts the cursor at its (1,1). An invalid rectangle is ignored.
  void setWindow(int left, int top, int right, int bottom);
  void fullScreenWindow() { setWindow(1, 1, kColumns, kRows); }
  const WindowRect& window() const { return window_; }

  // Window-relative; a position outside the window is ignored.
  void gotoXY(int x, int y);
  int whereX() const { return cursorX_; }
  int whereY() const { return cursorY_; }
  // The cursor in full-screen coordinates.
  int cursorColumn() const { return window_.left + cursorX_ - 1; }
  int cursorRow() const { return window_.top + cursorY_ - 1; }

  void setForeground(std::uint8_t colour) { fg_ = colour & 15; }
  void setBackground(std::uint8_t colour) { bg_ = colour & 7; }
  std::uint8_t foreground() const { return fg_; }
  std::uint8_t background() const { return bg_; }

  void write(std::string_view bytes);
  void writeByte(std::uint8_t byte);
  void newLine();  // column 1 of the next row, scrolling at the last row

  // Fill with blanks in the current colours.
  void clearWindow();       // and the cursor to (1,1)
  void clearToEndOfLine();  // from the cursor to the window's right edge

  // Full-screen coordinates, 1-based.
  const Cell& cell(int column, int row) const { return cells_[row - 1][column - 1]; }
  // The bytes of `count` cells of a row from `column` on (for tests and tools).
  std::string text(int row, int column = 1, int count = kColumns) const;

  std::uint64_t version() const { return version_; }

 private:
  void put(std::uint8_t byte);
  void scrollWindowUp();

  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  WindowRect window_{};
  int cursorX_ = 1;
  int cursorY_ = 1;
  std::uint8_t fg_ = kLightGrey;
  std::uint8_t bg_ = kBlack;
  std::uint64_t version_ = 0;
};
