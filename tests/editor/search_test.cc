#include "editor/search.h"

#include <string>

#include "compiler/names/instruction_table.h"
#include "editor/display.h"
#include "platform/cp852.h"
#include "tests/editor/edit_fixture.h"

namespace {

constexpr std::uint8_t kF8 = 66;

// The Czech layout stays on: the typed texts hold no key it moves.
class SearchTest : public EditTest {
 protected:
  // Ctrl+F, the search text, Tab, the replacement, Enter.
  void queueFindAndReplace(std::string_view find, std::string_view replacement) {
    console.text(find);
    console.key(9);
    console.text(replacement);
    console.key(13);
  }
  std::string fieldText(int row, std::size_t length) { return console.screen().text(row, 20, length); }

  InstructionTable table;
  Display display{ui, table};
  Search search{target, config, display};
};

TEST_F(SearchTest, FindsForwardIgnoringCaseAndAccentsAndWrapsAround) {
  const std::string czech(std::string_view("cislo a\rČÍSLO b\rčíslo c"_cp852));
  struct Case {
    std::string text;
    std::string find;
    std::uint16_t line, column;  // the cursor
    std::uint16_t foundLine, foundColumn;
  } cases[] = {
      {"goto a\rGoto b\rgOtO c", "goto", 0, 0, 1, 0},  // not the occurrence under the cursor
      {"goto a\rGoto b\rgOtO c", "goto", 0, 3, 1, 0},
      {"goto a\rGoto b\rgOtO c", "goto", 1, 0, 2, 0},
      {"goto a\rGoto b\rgOtO c", "GOTO", 2, 0, 0, 0},  // wraps to the very first byte
      {czech, "cislo", 0, 0, 1, 0},
      {czech, std::string("Číslo"_cp852), 1, 0, 2, 0},
      {"a\tb", "\tB", 0, 0, 0, 1},
      {"xx abc", "bc", 0, 0, 0, 4},  // ends at the end of the text
      // Between quotes the search text is taken as typed.
      {"PRINT \"abc\"\rx", "\"abc\"", 1, 0, 0, 6},
      {"x \"Abc\" \"abc\"", "\"abc\"", 0, 0, 0, 8},
      {"X \"Abc\" \"abc\"", "x \"Abc\"", 0, 3, 0, 0},
  };
  for (const Case& c : cases) {
    setText(c.text);
    placeCursor(c.line, c.column);
    config.searchText = ShortStr(c.find);
    EXPECT_EQ(search.findNext(), Resume::kReturnToEditor) << c.find;
    EXPECT_EQ(view.cursorLine, c.foundLine) << c.find << " from " << c.line << ":" << c.column;
    EXPECT_EQ(view.cursorColumn, c.foundColumn) << c.find << " from " << c.line << ":" << c.column;
    EXPECT_TRUE(view.columnSet);
    EXPECT_FALSE(view.statusMsgShown);
  }
}

TEST_F(SearchTest, NotFoundLeavesTheCursorAndSaysWhat) {
  for (std::string_view missing : {"abcd", "xyz", "b c"}) {
    setText("xx abc\rdef");
    placeCursor(1, 1);
    view.statusMsgShown = false;
    config.searchText = missing;
    EXPECT_EQ(search.findNext(), Resume::kRedrawPoint);
    expectError("TEXT \"" + std::string(missing) + "\" NENALEZEN");
    EXPECT_EQ(view.cursorLine, 1);
    EXPECT_EQ(view.cursorColumn, 1);
  }

  view.statusMsgShown = false;
  config.searchText = "";
  EXPECT_EQ(search.findNext(), Resume::kTurn);
  EXPECT_FALSE(view.statusMsgShown);
}

TEST_F(SearchTest, WordAtTheCursorIsProposed) {
  struct Case {
    std::string text;
    std::uint16_t column;
    std::string proposal;
  } cases[] = {
      {"GOTO LOOP\rx", 6, "LOOP"},  // inside the word
      {"GOTO LOOP\rx", 9, "LOOP"},  // just behind it at the end of the line
      {"GOTO  LOOP", 5, "LOOP"},    // on the blank before the word
      {"GOTO LOOP", 0, "GOTO"},
      {"x=@LABEL", 3, "LABEL"},      // the at sign of a label is left out
      {"end.  \r next", 5, "next"},  // breaks are passed over, line ends too
      {"end.  ", 5, ""},             // but not past the end of the text
  };
  for (const Case& c : cases) {
    setText(c.text);
    placeCursor(0, c.column);
    config.searchText = "kept";
    console.key(27);
    EXPECT_EQ(search.findWordAtCursor(), Resume::kRedrawPoint);
    EXPECT_EQ(fieldText(9, 30), c.proposal + std::string(30 - c.proposal.size(), ' ')) << c.text;
    EXPECT_EQ(console.screen().text(8, 21, 26), std::string("Najdi text / TAB=změň text"_cp852));
    EXPECT_EQ(config.searchText, "kept");  // Esc searches nothing
  }

  // Enter takes the proposal and finds its next occurrence.
  setText("GOTO LOOP\rLOOP: x");
  placeCursor(0, 6);
  console.key(13);
  EXPECT_EQ(search.findWordAtCursor(), Resume::kReturnToEditor);
  EXPECT_EQ(config.searchText, "LOOP");
  EXPECT_EQ(view.cursorLine, 1);
  EXPECT_EQ(view.cursorColumn, 0);
}

TEST_F(SearchTest, DialogStoresTwentyCharactersOfTheSearchText) {
  setText("abc");
  console.text("abcdefghijklmnopqrstuvwxABC");
  console.key(13);
  search.findAndReplace();
  EXPECT_EQ(config.searchText, "abcdefghijklmnopqrst");
  EXPECT_TRUE(search.replaceText().empty());
}

TEST_F(SearchTest, ReplacingWithF8GoesThroughEveryOccurrence) {
  setText("xAyA\rzA");
  queueFindAndReplace("a", "bb");
  console.extended(kF8);
  console.extended(kF8);
  console.extended(kF8);
  EXPECT_EQ(search.findAndReplace(), Resume::kRedrawPoint);
  EXPECT_EQ(text(), "xbbybb\rzbb");
  EXPECT_TRUE(console.scriptEmpty());  // one question per occurrence
  expectError("TEXT \"a\" NENALEZEN");
  EXPECT_TRUE(buffer->modified());
  EXPECT_EQ(search.replaceText(), "bb");

  // The next search goes on just behind the replaced text.
  setText("AAA");
  queueFindAndReplace("a", "B");
  console.extended(kF8);
  console.key(13);
  EXPECT_EQ(search.findAndReplace(), Resume::kReturnToEditor);
  EXPECT_EQ(text(), "ABB");
  EXPECT_EQ(view.cursorColumn, 3);  // just after the replacement
}

TEST_F(SearchTest, EnterOrSpaceReplaceOnceAndOtherKeysKeep) {
  struct Case {
    std::uint8_t key;
    std::string after;
    std::uint16_t column;
  } cases[] = {
      {13, "one TWO two", 7},
      {' ', "one TWO two", 7},
      {27, "one two two", 5},  // one after the occurrence's start
      {'x', "one two two", 5},
  };
  for (const Case& c : cases) {
    setText("one two two");
    queueFindAndReplace("two", "TWO");
    console.key(c.key);
    EXPECT_EQ(search.findAndReplace(), Resume::kReturnToEditor);
    EXPECT_EQ(text(), c.after) << int(c.key);
    EXPECT_EQ(view.cursorColumn, c.column) << int(c.key);
    EXPECT_FALSE(view.hasSelection());
    EXPECT_FALSE(view.selecting);
  }

  // F8 after the dialog keeps asking to replace.
  setText("two two");
  placeCursor(0, 0);
  console.key(13);
  EXPECT_EQ(search.findNext(), Resume::kReturnToEditor);
  EXPECT_EQ(text(), "two TWO");
}

TEST_F(SearchTest, TheOfferedOccurrenceIsShownHighlighted) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "line\r";
  text += "find me";
  setText(text);
  queueFindAndReplace("me", "us");
  console.key(27);
  search.findAndReplace();
  // Line 60 stands 21 rows below the top line.
  EXPECT_EQ(view.topLine, 39);
  EXPECT_EQ(view.drawnTopLine, 39);
  EXPECT_EQ(view.topOffset, 39 * 5);
  EXPECT_EQ(view.cursorLine, 60);
  const int row = 60 - 39 + 2;
  EXPECT_EQ(console.screen().text(row, 1, 7), "find me");
  for (int column = 1; column <= 9; ++column) {
    bool occurrence = column == 6 || column == 7;
    EXPECT_EQ(console.screen().cell(column, row).bg, occurrence ? kBrown : kLightGrey) << column;
  }
  EXPECT_EQ(console.screen().text(25, 2, 24), std::string("ENTER=změnit/f8=pokraČuj"_cp852));

  // The top line moves only as far as it must, and never above line 0.
  struct Move {
    std::uint16_t fromLine;
    std::string find;
    std::uint16_t foundLine, topLine;
  } moves[] = {{50, "line", 51, 50}, {59, "find", 60, 59}, {60, "line", 0, 0}, {10, "find", 60, 39}};
  for (const Move& m : moves) {
    placeCursor(m.fromLine, 0);
    view.topLine = m.fromLine;
    queueFindAndReplace(m.find, "x");
    console.key(27);
    search.findAndReplace();
    EXPECT_EQ(view.cursorLine, m.foundLine) << m.fromLine;
    EXPECT_EQ(view.topLine, m.topLine) << m.fromLine;
  }
}

TEST_F(SearchTest, TheOfferedOccurrenceIsScrolledIntoView) {
  struct Case {
    std::uint16_t scrollBefore, scrollAfter;
    int column;  // where the occurrence then stands on the screen
  } cases[] = {{0, 80, 72}, {200, 150, 2}};
  for (const Case& c : cases) {
    setText(std::string(150, 'x') + " target");
    view.horizontalScroll = c.scrollBefore;
    queueFindAndReplace("target", "goal");
    console.key(27);
    search.findAndReplace();
    EXPECT_EQ(view.horizontalScroll, c.scrollAfter) << c.scrollBefore;
    EXPECT_EQ(console.screen().text(2, c.column, 6), "target") << c.scrollBefore;
    EXPECT_EQ(console.screen().cell(c.column, 2).bg, kBrown) << c.scrollBefore;
  }
}

TEST_F(SearchTest, AReplacementThatDoesNotFitKeepsTheOccurrence) {
  std::string full(TextBuffer::kCapacity - 1, 'x');
  full[100] = 'A';
  full += 'A';
  setText(full);
  placeCursor(0, 0);
  queueFindAndReplace("a", "bb");
  console.extended(kF8);
  EXPECT_EQ(search.findAndReplace(), Resume::kReturnToEditor);
  EXPECT_EQ(text(), full);
  expectError(std::string(kBufferFullMessage));
}

}  // namespace
