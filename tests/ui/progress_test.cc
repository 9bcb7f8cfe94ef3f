#include "ui/progress.h"

#include <string>

#include "platform/cp852.h"
#include "ui_fixture.h"

namespace {

using ProgressTest = UiTest;

const char kBar = static_cast<char>(176);

// The bar row's cells, columns 30 to 51: '#' for a brown bar cell, '.' for
// the empty brown bar, ' ' for anything else.
std::string bar(const Screen& screen) {
  std::string out;
  for (int column = 30; column <= 51; ++column) {
    const Cell& cell = screen.cell(column, 11);
    if (cell.ch == static_cast<std::uint8_t>(kBar) && cell.fg == kBrown) {
      out += '#';
    } else {
      out += cell.ch == ' ' && cell.bg == kBrown ? '.' : ' ';
    }
  }
  return out;
}

TEST_F(ProgressTest, BoxShowsTitleUnitAndNumber) {
  openProgress(ui, "KOMPILACE", "řádky"_cp852, 200, 100);
  EXPECT_EQ(screen().text(10, 29, 23), "       KOMPILACE       ");
  EXPECT_EQ(screen().text(11, 29, 23), std::string(23, ' '));
  EXPECT_EQ(screen().text(12, 29, 23), std::string(" 0       ") + std::string("řádky"_cp852) + "     100 ");
  EXPECT_EQ(screen().cell(29, 10).bg, kCyan);
  EXPECT_EQ(screen().cell(40, 10).fg, kBlack);
  EXPECT_EQ(bar(screen()), std::string(21, '.') + " ");
  EXPECT_EQ(screen().window(), (WindowRect{1, 1, 80, 25}));
  EXPECT_EQ(screen().foreground(), kWhite);
  EXPECT_EQ(screen().background(), kBlack);
}

TEST_F(ProgressTest, BarGrowsWithTheUnitsDone) {
  struct Case {
    std::uint16_t total, done;
    int cells;
  };
  const Case cases[] = {
      {200, 0, 0},                         // nothing drawn yet
      {200, 10, 1},                        // 210 / 200
      {200, 100, 10},                      // half way after the first of two runs
      {200, 200, 21},     {200, 202, 21},  // limited to the total plus 2
      {1, 3, 22},                          // 63 cells counted, 22 fit
      {0, 5, 22},                          // no total: a full bar
      {65535, 65535, 21},
  };
  for (const Case& c : cases) {
    openProgress(ui, "T", "U", c.total, 0);
    updateProgress(ui, c.done);
    EXPECT_EQ(bar(screen()), std::string(static_cast<std::size_t>(c.cells), '#') +
                                 std::string(21 - std::min(c.cells, 21), '.') + (c.cells == 22 ? "" : " "))
        << c.total << " " << c.done;
    EXPECT_EQ(screen().text(10, 29, 23), std::string(11, ' ') + "T" + std::string(11, ' '));  // never scrolled away
    EXPECT_EQ(screen().window(), (WindowRect{1, 1, 80, 25}));
  }
}

TEST_F(ProgressTest, RedrawsOnlyWhenTheCellCountChanges) {
  openProgress(ui, "ODESLÁNÍ DAT"_cp852, "BYT", 2100, 2100);
  updateProgress(ui, 100);
  const auto version = screen().version();
  updateProgress(ui, 150);
  updateProgress(ui, 199);
  EXPECT_EQ(screen().version(), version);
  updateProgress(ui, 200);
  EXPECT_NE(screen().version(), version);
  EXPECT_EQ(bar(screen()).substr(0, 3), "##.");
}

TEST_F(ProgressTest, ShrinkingCountRedrawsOnTopOfTheOldBar) {
  // The bar is only ever written over, never cleared: a smaller count leaves
  // the longer bar standing, as the display always did.
  openProgress(ui, "T", "U", 21, 0);
  updateProgress(ui, 5);
  updateProgress(ui, 2);
  EXPECT_EQ(ui.progress.progressCells, 2);
  EXPECT_EQ(bar(screen()).substr(0, 6), "#####.");
}

}  // namespace
