#include "platform/renderer.h"

#include "platform/cp852.h"

namespace {

struct Rgb {
  int red, green, blue;
};

// The PC text-mode palette, indexed by colour number.
// clang-format off
constexpr std::array<Rgb, 16> kPalette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};
// clang-format on

void appendNumber(std::string& out, int value) { out += std::to_string(value); }

void appendColour(std::string& out, int selector, int colour) {
  const Rgb& rgb = kPalette[colour & 15];
  appendNumber(out, selector);
  out += ";2;";
  appendNumber(out, rgb.red);
  out += ';';
  appendNumber(out, rgb.green);
  out += ';';
  appendNumber(out, rgb.blue);
}

// The symbols shown for control codes are drawn one cell wide by some
// terminals and two by others, so after one the cursor column is not known.
bool hasUncertainWidth(std::uint8_t byte) { return (byte >= 1 && byte < 32) || byte == 127; }

}  // namespace

void Renderer::invalidate() {
  valid_ = false;
  column_ = row_ = kUnknown;
  foreground_ = background_ = kUnknown;
}

void Renderer::render(const Screen& screen, std::string& out) {
  const bool full = !valid_;
  const std::size_t frameStart = out.size();
  bool drawing = false;
  int jumps = 0;
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const Cell& cell = screen.cell(column, row);
      Cell& shown = shown_[row - 1][column - 1];
      if (!full && cell == shown) continue;
      if (!drawing && full) {
        out += "\x1b[0m\x1b[2J";
        invalidate();
      }
      drawing = true;
      if (row != row_ || column != column_) ++jumps;
      drawCell(column, row, cell, out);
      shown = cell;
    }
  }
  valid_ = true;
  moveTo(screen.cursorColumn(), screen.cursorRow(), out);
  if (full || jumps > 0) {
    // A hidden cursor keeps it from flickering across the changed cells; a
    // change that starts at the cursor (typing) has nothing to hide.
    out.insert(frameStart, "\x1b[?25l");
    out += "\x1b[?25h";
  }
}

void Renderer::renderTooSmall(int columns, int rows, std::string& out) {
  out += "\x1b[?25l\x1b[0m\x1b[2J\x1b[H";
  out += "Terminál je příliš malý: potřebuji ";
  appendNumber(out, Screen::kColumns);
  out += 'x';
  appendNumber(out, Screen::kRows);
  out += ", mám ";
  appendNumber(out, columns);
  out += 'x';
  appendNumber(out, rows);
  out += '.';
  invalidate();
}

void Renderer::moveTo(int column, int row, std::string& out) {
  if (row == row_ && column == column_) return;
  out += "\x1b[";
  if (row == row_ && column_ != kUnknown && column > column_) {
    // Forward along the row is shorter than an absolute position.
    if (column - column_ > 1) appendNumber(out, column - column_);
    out += 'C';
  } else {
    appendNumber(out, row);
    out += ';';
    appendNumber(out, column);
    out += 'H';
  }
  column_ = column;
  row_ = row;
}

void Renderer::setColours(const Cell& cell, std::string& out) {
  const bool newForeground = cell.fg != foreground_;
  const bool newBackground = cell.bg != background_;
  if (!newForeground && !newBackground) return;
  out += "\x1b[";
  if (newForeground) appendColour(out, 38, cell.fg);
  if (newForeground && newBackground) out += ';';
  if (newBackground) appendColour(out, 48, cell.bg & 7);
  out += 'm';
  foreground_ = cell.fg;
  background_ = cell.bg;
}

void Renderer::drawCell(int column, int row, const Cell& cell, std::string& out) {
  moveTo(column, row, out);
  setColours(cell, out);
  cp852::appendUtf8(out, cp852::glyph(cell.ch));
  // In the last column the terminal holds the cursor there until the next
  // character, so its position is not column + 1.
  column_ = column < Screen::kColumns && !hasUncertainWidth(cell.ch) ? column + 1 : kUnknown;
}
