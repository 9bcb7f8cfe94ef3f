#include "editor/display.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/editor_status_line.h"
#include "platform/testing/fake_console.h"

namespace {

// One letter per colour, so a row's colours read like its text.
char colourLetter(std::uint8_t colour) {
  switch (colour) {
    case kBlack:
      return 'k';
    case kBlue:
      return 'b';
    case kYellow:
      return 'y';
    case kRed:
      return 'r';
    case kBrown:
      return 'B';
    case kLightGrey:
      return '.';
    default:
      return '?';
  }
}

class DisplayTest : public ::testing::Test {
 protected:
  void draw(std::string_view line, std::uint16_t offset = 0) { display.drawLine(*buffer, view, line, offset, 2); }

  void setText(std::string_view text) { buffer->replaceText(text); }

  std::string row(int r = 2, int column = 1, int count = 80) { return console.screen().text(r, column, count); }
  std::string foreground(int column, int count, int r = 2) {
    std::string out;
    for (int c = column; c < column + count; ++c) out += colourLetter(console.screen().cell(c, r).fg);
    return out;
  }
  std::string background(int column, int count, int r = 2) {
    std::string out;
    for (int c = column; c < column + count; ++c) out += colourLetter(console.screen().cell(c, r).bg);
    return out;
  }

  FakeConsole console;
  bool czech = true;
  std::unique_ptr<TextBuffer> buffer = std::make_unique<TextBuffer>();
  EditorView view;
  EditorStatusLine status{*buffer, view};
  UiContext ui{console, czech, status};
  InstructionTable table;
  Display display{ui, table};
};

TEST_F(DisplayTest, KeywordsAreBlueCapitalsOutsideStringsAndComments) {
  struct Case {
    std::string_view line, text, colours;
  } cases[] = {
      {"goto loop", "GOTO loop", "bbbbkkkkk"},
      {"PRINT \"GOTO\"", "PRINT \"GOTO\"", "bbbbbkkkkkkk"},
      {"GOTOX", "GOTOX", "kkkkk"},
      {"xgoto", "xgoto", "kkkkk"},
      {"1,goto", "1,goto", "kkkkkk"},  // no keyword straight after a comma
      {"a=ad(2)", "a=AD(2)", "kkbbkkk"},
      {"ad x", "ad x", "kkkk"},                    // AD only with its parenthesis
      {"b(x)=hi(y)", "B(x)=HI(y)", "bkkkkbbkkk"},  // the parenthesis ends the name
      {"A=1 ' set A", "A=1 ' set A", "kkkkkyyyyyy"},
      {"A=\"'\" `goto", "A=\"'\" `goto", "kkkkkkkyyyy"},
  };
  for (const Case& c : cases) {
    draw(c.line);
    EXPECT_EQ(row(2, 1, static_cast<int>(c.text.size())), c.text) << c.line;
    EXPECT_EQ(foreground(1, static_cast<int>(c.colours.size())), c.colours) << c.line;
    EXPECT_EQ(row(2, static_cast<int>(c.text.size()) + 1, 3), "   ") << c.line;
    EXPECT_EQ(background(1, 80), std::string(80, '.')) << c.line;
  }
}

TEST_F(DisplayTest, TabsExpandToTheTabWidth) {
  buffer->setTabWidth(8);
  draw("\tx\ty");
  EXPECT_EQ(row(2, 1, 17), "       x       y ");

  // Text behind many TABs stands where the cursor finds it, past 255 columns.
  buffer->setTabWidth(12);
  view.horizontalScroll = 250;
  draw(std::string(25, '\t') + "GOTO x");
  EXPECT_EQ(row(2, 49, 8), " GOTO x ");
  EXPECT_EQ(foreground(50, 4), "bbbb");
}

TEST_F(DisplayTest, ScrolledLinesShowTheirMarks) {
  const std::string longLine = std::string(87, 'a') + "' note";
  view.horizontalScroll = 10;
  draw(longLine);
  EXPECT_EQ(row(2, 1, 1), "<");
  EXPECT_EQ(foreground(1, 1), "r");
  EXPECT_EQ(row(2, 2, 10), std::string(10, 'a'));
  EXPECT_EQ(row(2, 76, 5), "aa' >");  // 93 characters, 83 visible
  EXPECT_EQ(row(2, 80, 1), ">");
  EXPECT_EQ(foreground(76, 5), "kkkyr");

  draw("short");
  EXPECT_EQ(row(2, 1, 3), "<  ");  // scrolled off entirely, the mark still stands
  EXPECT_EQ(row(2, 80, 1), " ");

  view.horizontalScroll = 0;
  draw(std::string(81, 'b'));
  EXPECT_EQ(row(2, 1, 2), "bb");
  EXPECT_EQ(row(2, 80, 1), ">");
  draw(std::string(80, 'b'));
  EXPECT_EQ(row(2, 80, 1), "b");
}

TEST_F(DisplayTest, SelectionIsBrownWhileSelectingAndKeywordsStayBlack) {
  // Line at offset 100; the selection covers its characters 3 to 6 (1-based).
  view.selecting = true;
  view.selectionStart = 102;
  view.selectionEnd = 106;
  draw("goto loop", 100);
  EXPECT_EQ(row(2, 1, 9), "goto loop");
  EXPECT_EQ(background(1, 10), "..BBBB....");
  EXPECT_EQ(foreground(1, 9), "kkkkkkkkk");

  // Behind a TAB the bounds move with the expanded text.
  buffer->setTabWidth(4);
  view.selectionStart = 101;
  draw("\tab", 100);  // TAB to column 4: characters 2 and 3 stand in columns 4 and 5
  EXPECT_EQ(background(1, 6), "...BB.");

  // A selection that began on an earlier line and goes on past this one.
  view.selectionStart = 10;
  view.selectionEnd = 200;
  draw("abc", 100);
  EXPECT_EQ(background(1, 5), "BBB..");

  // Not selecting any more: the selection is kept but not shown.
  view.selecting = false;
  draw("goto loop", 100);
  EXPECT_EQ(background(1, 10), "..........");
  EXPECT_EQ(foreground(1, 4), "bbbb");
}

TEST_F(DisplayTest, DrawTextShowsTwentyThreeRowsFromTheTopLine) {
  setText("zero\rone\rtwo");
  view.topOffset = 5;  // line "one"
  view.redrawAll = true;
  console.screen().gotoXY(1, 4);
  console.screen().write("stale");
  display.drawText(*buffer, view);
  EXPECT_FALSE(view.redrawAll);
  EXPECT_EQ(row(2, 1, 4), "one ");
  EXPECT_EQ(row(3, 1, 4), "two ");
  EXPECT_EQ(row(4, 1, 5), "     ");
  EXPECT_EQ(background(1, 80, 24), std::string(80, '.'));

  // While the help viewer holds the buffer the rows stay as they are.
  view.helpActive = true;
  view.redrawAll = true;
  view.topOffset = 0;
  display.drawText(*buffer, view);
  EXPECT_EQ(row(2, 1, 4), "one ");
}

TEST_F(DisplayTest, ControlCodesInTheEditedLineShowAsBlanks) {
  draw(
      std::string("a\x07"
                  "b\x0D"
                  "c"));
  EXPECT_EQ(row(2, 1, 6), "a b c ");
  EXPECT_EQ(row(3, 1, 1), " ");
}

}  // namespace
