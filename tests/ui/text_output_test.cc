/*
 * Writes text through the toolkit and reads the screen back, to pin down accent folding, TAB
 * expansion, the length limit and highlight marks.
 */
#include "ui/text_output.h"

#include <string>

#include "platform/cp852.h"
#include "ui_fixture.h"

namespace {

using TextOutputTest = UiTest;

TEST_F(TextOutputTest, AccentsShowOnlyInCzechMode) {
  const std::string_view word = "Žluťoučký kůň"_cp852;
  writeText(ui, word);
  czechInput = false;
  screen().gotoXY(1, 2);
  writeText(ui, word);
  EXPECT_EQ(screen().text(1, 1, word.size()), word);
  EXPECT_EQ(screen().text(2, 1, word.size()), "Zlutoucky kun");
}

TEST_F(TextOutputTest, TabsReachTheNextMultipleOfTheWidth) {
  struct Case {
    std::uint8_t width;
    std::string text;
    std::string shown;
  };
  // The character after a TAB lands on a column divisible by the width. After "1234567" the next
  // column is already 8, so the TAB goes on to 16 with 8 blanks.
  const Case cases[] = {
      {8, "\tx", std::string(7, ' ') + "x"},
      {8, "1234567\tx", "1234567" + std::string(8, ' ') + "x"},
      {8, "ab\t\tc", "ab" + std::string(5, ' ') + std::string(8, ' ') + "c"},
      {12, "a\tb", "a" + std::string(10, ' ') + "b"},
      {1, "\t\t", "  "},
  };
  for (const Case& c : cases) {
    tabWidth = c.width;
    screen().setWindow(1, 5, 80, 5);
    screen().clearWindow();
    writeText(ui, c.text);
    EXPECT_EQ(screen().text(5, 1, c.shown.size() + 1), c.shown + " ") << c.text;
  }
}

TEST_F(TextOutputTest, ExpandedTextIsCutAt255Characters) {
  // 79 TABs of width 8 would make 7 + 78 * 8 blanks; only 255 characters are written.
  tabWidth = 8;
  writeText(ui, std::string(79, '\t'));
  // Three full rows of 80 and 15 characters more: column 16, row 4.
  EXPECT_EQ(screen().whereX(), 255 % 80 + 1);
  EXPECT_EQ(screen().whereY(), 255 / 80 + 1);
}

TEST_F(TextOutputTest, LineEndAndHighlightMarks) {
  writeTextLine(ui, "ab");
  // The literal is split because c and d are hex digits and would extend the \xFB escape.
  writeTextNoMarks(ui,
                   "\xFB"
                   "c\xFB"
                   "d");
  EXPECT_EQ(screen().text(1, 1, 3), "ab ");
  EXPECT_EQ(screen().text(2, 1, 3), "cd ");
}

}  // namespace
