#include "ui/progress.h"

#include <algorithm>

#include "platform/short_str.h"
#include "platform/text.h"
#include "ui/text_output.h"

namespace {

constexpr int kBarRow = 11;
constexpr int kBarCells = 22;  // columns 30-51
constexpr std::uint32_t kCellsPerTotal = 21;
constexpr char kBarCell = static_cast<char>(176);

// Writes `cells` bar cells in brown on the current background. The window
// reaches one row below the bar: the last cell of a one-row window would
// scroll it and wipe the bar.
void drawBar(UiContext& ui, int cells) {
  Screen& screen = ui.screen();
  screen.setWindow(30, kBarRow, 51, kBarRow + 1);
  screen.setForeground(kBrown);
  screen.write(ShortStr(static_cast<std::size_t>(std::clamp(cells, 1, kBarCells)), kBarCell));
  screen.setForeground(kWhite);
  screen.fullScreenWindow();
}

}  // namespace

void openProgress(UiContext& ui, std::string_view title, std::string_view unit, std::uint16_t total,
                  std::uint16_t shown) {
  ui.progress = {total, 0};
  Screen& screen = ui.screen();
  screen.setWindow(29, 10, 51, 12);
  screen.setForeground(kBlack);
  screen.setBackground(kCyan);
  screen.clearWindow();
  screen.gotoXY(12 - static_cast<int>(title.size() / 2), 1);
  writeText(ui, title);
  screen.newLine();
  screen.newLine();
  screen.write(" 0");
  screen.gotoXY(12 - static_cast<int>(unit.size() / 2), 3);
  writeText(ui, unit);
  const ShortStr number = wordToText(shown);
  screen.gotoXY(23 - static_cast<int>(number.size()), 3);
  screen.write(number);

  screen.setWindow(30, kBarRow, 50, kBarRow);
  screen.setBackground(kBrown);
  screen.clearWindow();
  screen.setForeground(kWhite);
  screen.setBackground(kBlack);
  screen.fullScreenWindow();
}

void updateProgress(UiContext& ui, std::uint16_t done) {
  ProgressState& progress = ui.progress;
  if (progress.progressTotal == 0) {
    drawBar(ui, kBarCells);
    return;
  }
  // In 32 bits: a total near 65535 plus 2 must not wrap to a tiny limit.
  const std::uint32_t limit = std::uint32_t{progress.progressTotal} + 2;
  const std::uint32_t counted = std::min<std::uint32_t>(done, limit);
  const auto cells = static_cast<std::uint16_t>(counted * kCellsPerTotal / progress.progressTotal);
  if (cells == progress.progressCells) return;
  progress.progressCells = cells;
  drawBar(ui, cells);
}
