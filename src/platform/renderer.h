// Renderer: turns Screen frames into the escape sequences a terminal needs.
//
// The renderer remembers the frame it last produced (what the terminal shows)
// and, for a new frame, emits only what changed: a cursor move to each run of
// changed cells, a colour change only where the colour differs from the one
// the terminal is using, the cells' glyphs in UTF-8 and finally the cursor
// position. An unchanged frame produces no bytes at all. Colours are sent as
// 24-bit values of the PC text-mode palette so they look the same whatever
// colour theme the terminal has.
//
// It only builds bytes; the caller owns the terminal and writes them. When the
// terminal's content becomes unknown (start, resize, another picture shown),
// `invalidate` makes the next frame clear the terminal and draw every cell.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/screen.h"

class Renderer {
 public:
  // Appends to `out` the bytes that turn the last frame into `screen`.
  void render(const Screen& screen, std::string& out);

  // Appends a notice that the terminal (`columns` x `rows`) is too small for
  // the screen, shown instead of it; the next frame is drawn in full.
  void renderTooSmall(int columns, int rows, std::string& out);

  // Forgets what the terminal shows: the next frame redraws everything.
  void invalidate();

 private:
  static constexpr int kUnknown = -1;

  void moveTo(int column, int row, std::string& out);
  void setColours(const Cell& cell, std::string& out);
  void drawCell(int column, int row, const Cell& cell, std::string& out);

  std::array<std::array<Cell, Screen::kColumns>, Screen::kRows> shown_{};
  bool valid_ = false;
  // Where the terminal's cursor is and which colours it writes with, while
  // and between frames; kUnknown when output may have moved or changed them.
  int column_ = kUnknown;
  int row_ = kUnknown;
  int foreground_ = kUnknown;
  int background_ = kUnknown;
};
