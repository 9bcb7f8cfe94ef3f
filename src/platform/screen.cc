/*
 * Turns bytes into cell changes inside the current window. Control bytes only move the cursor or
 * scroll, while other bytes go through put, which wraps by calling writeByte(10), so line feeds
 * and wraps share one scrolling path. The cursor stays window-relative and within the window,
 * which keeps the unchecked cell indexing in range.
 */
#include "platform/screen.h"

void Screen::setWindow(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > kColumns || bottom > kRows || left > right || top > bottom) return;
  window_ = {left, top, right, bottom};
  // The old position could lie outside a smaller new window.
  cursorX_ = 1;
  cursorY_ = 1;
  ++version_;
}

void Screen::gotoXY(int x, int y) {
  // For columns 11 to 20, x may be 1 to 10.
  if (x < 1 || y < 1 || x > window_.right - window_.left + 1 || y > window_.bottom - window_.top + 1) return;
  cursorX_ = x;
  cursorY_ = y;
  ++version_;
}

void Screen::write(std::string_view bytes) {
  for (char ch : bytes) writeByte(static_cast<std::uint8_t>(ch));
}

void Screen::writeByte(std::uint8_t byte) {
  switch (byte) {
    case 7:
      return;
    case 8:
      if (cursorX_ > 1) --cursorX_;
      break;
    case 10:
      if (cursorY_ < window_.bottom - window_.top + 1) {
        ++cursorY_;
      } else {
        scrollWindowUp();
      }
      break;
    case 13:
      cursorX_ = 1;
      break;
    default:
      put(byte);
      return;
  }
  ++version_;
}

void Screen::newLine() {
  writeByte(13);
  writeByte(10);
}

void Screen::put(std::uint8_t byte) {
  cells_[cursorRow() - 1][cursorColumn() - 1] = {byte, fg_, bg_};
  // Wraps at once, not at the next byte: filling the window's bottom right cell already scrolls
  // it.
  if (++cursorX_ > window_.right - window_.left + 1) {
    cursorX_ = 1;
    writeByte(10);
  }
  ++version_;
}

void Screen::scrollWindowUp() {
  for (int row = window_.top; row < window_.bottom; ++row) {
    for (int column = window_.left; column <= window_.right; ++column) {
      // Going downwards, each row is copied before it is overwritten. Callers raise version_.
      cells_[row - 1][column - 1] = cells_[row][column - 1];
    }
  }
  for (int column = window_.left; column <= window_.right; ++column) {
    cells_[window_.bottom - 1][column - 1] = {' ', fg_, bg_};
  }
}

void Screen::clearWindow() {
  for (int row = window_.top; row <= window_.bottom; ++row) {
    for (int column = window_.left; column <= window_.right; ++column) {
      cells_[row - 1][column - 1] = {' ', fg_, bg_};
    }
  }
  cursorX_ = 1;
  cursorY_ = 1;
  ++version_;
}

void Screen::clearToEndOfLine() {
  for (int column = cursorColumn(); column <= window_.right; ++column) {
    cells_[cursorRow() - 1][column - 1] = {' ', fg_, bg_};
  }
  ++version_;
}

std::string Screen::text(int row, int column, int count) const {
  std::string out;
  // Stops at the screen edge: column 78 with count 10 gives three bytes.
  for (int c = column; c < column + count && c <= kColumns; ++c) out.push_back(static_cast<char>(cell(c, row).ch));
  return out;
}
