/*
 * Plays scripted keys through the whole editor loop and checks what a user would get: the screen,
 * the cursor, the text and the files. A test seeds a file with openFile, queues keys and calls
 * play, which gives the request that ended the loop, or nothing once the script runs dry. Further
 * calls to play go on with the same editor, so view, selection and settings carry over between
 * them. The tests cover loading, movement, scrolling, selecting, keys that return requests, a full
 * buffer and compiling.
 */
#include "editor/editor.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "platform/cp852.h"

namespace {

using namespace std::literals;

namespace scan {
// Codes of keys that have no character, as a PC keyboard reports them. A key held with Ctrl or Alt
// has a code of its own, so Home is 71 but Ctrl+Home 119.
constexpr std::uint8_t kAltA = 30, kAltS = 31, kAltC = 46, kAltN = 49, kF1 = 59, kF2 = 60, kF9 = 67, kF10 = 68;
constexpr std::uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80, kPgDn = 81;
constexpr std::uint8_t kAltF4 = 107, kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117, kCtrlPgDn = 118;
constexpr std::uint8_t kCtrlHome = 119, kCtrlPgUp = 132, kDelete = 83;
}  // namespace scan

// Counted from 0 with the line first, whereas CursorPlace takes the column first, then the line
// and the top line.
struct Place {
  std::uint16_t line, column;
};

TEST(EditorLoadTest, ShowsTheFileItsNameTheHintsAndTheCursor) {
  EditorFixture f;
  f.openFile("A.TVX", "goto loop\r\nsecond\r\n", {3, 1, 0});
  // An empty result means the loop was still waiting for a key, so the screen is in its settled
  // state.
  EXPECT_FALSE(f.play());
  EXPECT_EQ(f.row(2, 1, 10), "GOTO loop ");
  EXPECT_EQ(f.console.screen().cell(1, 2).fg, kBlue);
  EXPECT_EQ(f.row(3, 1, 7), "second ");
  EXPECT_EQ(f.row(4, 1, 3), "   ");
  // The name keeps its padding to 12 characters, which wipes a longer name shown before.
  EXPECT_EQ(f.row(1, 66, 12), "A.TVX       ");
  EXPECT_EQ(f.console.screen().cell(66, 1).fg, kWhite);
  EXPECT_EQ(f.row(25, 2, 19), "2   Alt:do nabidky ");
  EXPECT_EQ(f.screenColumn(), 4);
  EXPECT_EQ(f.screenRow(), 3);
  EXPECT_FALSE(f.buffer().modified());
}

TEST(EditorLoadTest, TheTextIsShownFromTheLineThatWasOnTop) {
  EditorFixture f;
  // Line 1 on top, the line a view that was never drawn takes as its own.
  f.openFile("A.TVX", "L0\r\nL1\r\nL2\r\n", {0, 2, 1});
  EXPECT_FALSE(f.play());
  EXPECT_EQ(f.row(2, 1, 3), "L1 ");
}

TEST(EditorLoadTest, TheFilesExtensionChoosesItsTabWidth) {
  EditorFixture f;
  // Each entry is a three-letter extension and a width of two characters. TXT gets 4, which puts
  // the X into column 4; the 12 of TVX would put it into column 12.
  f.config.tabSettings = "TXT4 ,TVX12,";
  f.openFile("A.TXT", "\tX\r\n");
  EXPECT_FALSE(f.play());
  EXPECT_EQ(f.row(2, 1, 5), "   X ");
}

TEST(EditorLoadTest, ATextLongerThanTheBufferIsShownInPartAfterAMessage) {
  // 1050 lines of 40 bytes. The buffer keeps one byte per line break, so they still need about
  // 40950 bytes, more than its 40000.
  std::string text;
  while (text.size() < 42000) text += std::string(38, 'a') + "\r\n";
  // Without a key in the script the loop stops at the message, which can then be read from the
  // screen; the second fixture goes on past it.
  EditorFixture waiting;
  waiting.openFile("BIG.TXT", text);
  EXPECT_FALSE(waiting.play());
  EXPECT_EQ(waiting.row(11, 28, 25), "SOUBOR NENI ZOBRAZEN CELY");

  EditorFixture f;
  f.openFile("BIG.TXT", text);
  f.console.key('x');  // the key that closes the message is not typed
  EXPECT_FALSE(f.play());
  EXPECT_EQ(f.buffer().textLength(), TextBuffer::kCapacity);
  EXPECT_EQ(f.row(2, 1, 39), std::string(38, 'a') + " ");
  // Cutting the text to the buffer's size is not an edit by the user.
  EXPECT_FALSE(f.buffer().modified());
}

TEST(EditorLoadTest, AnEmptyNameGivesAnEmptyText) {
  EditorFixture f;
  f.recent.current().cursor = {5, 7, 2};
  EXPECT_FALSE(f.play());
  EXPECT_EQ(f.view().cursorLine, 0);
  EXPECT_EQ(f.view().cursorColumn, 0);
  EXPECT_EQ(f.buffer().lineCount(), 1);
  EXPECT_EQ(f.row(1, 66, 12), std::string(12, ' '));
}

TEST(EditorLoadTest, AFileThatCannotBeReadSaysWhyAndIsNotReplacedUnasked) {
  EditorFixture f;
  f.openFile("A.TVX", "X=1\r\n");
  // The file exists but cannot be read, unlike the missing one at the end of this test.
  f.files.readErrors["A.TVX"] = "Permission denied";
  EXPECT_FALSE(f.play());
  EXPECT_EQ(f.row(25, 2, 46), "SOUBOR NELZE PRECIST: A.TVX: Permission denied");
  EXPECT_EQ(f.console.screen().cell(2, 25).bg, kRed);
  EXPECT_EQ(f.buffer().textLength(), 0);

  f.console.text("Y=2");
  // Queued together with the typing, because a run that ends with the script would drop the
  // uncommitted line.
  f.console.extended(scan::kAltF4);
  EXPECT_EQ(f.play(), EditorRequest::kQuit);

  // Saving the changes asks whether to replace the file; no means the text
  // was not saved and the editor stays.
  f.console.key('a');
  f.console.key('n');
  // 27 is Esc, the answer that keeps the user in the editor.
  EXPECT_EQ(f.editor->confirmDiscard(), 27);
  EXPECT_EQ(f.files.files["A.TVX"], "X=1\r\n");
  EXPECT_TRUE(f.buffer().modified());
  f.console.key('a');
  f.console.key('a');
  // Both questions were answered with yes, and the small letter comes back as a capital.
  EXPECT_EQ(f.editor->confirmDiscard(), 'A');
  EXPECT_EQ(f.files.files["A.TVX"], "Y=2\r\n");

  // A missing file is a new one: nothing to say.
  EditorFixture missing;
  missing.recent.current().name = "NEW.TVX     ";
  EXPECT_FALSE(missing.play());
  EXPECT_EQ(missing.row(25, 2, 19), "1   Alt:do nabidky ");
}

TEST(EditorMoveTest, HorizontalAndWordKeys) {
  const std::string text = "GOTO LOOP, X=1\r\nab\r\n\r\nlast line";
  struct Case {
    Place start;
    std::vector<std::uint8_t> keys;
    Place end;
  } cases[] = {
      {{0, 0}, {scan::kLeft}, {0, 0}},
      {{1, 0}, {scan::kLeft}, {0, 14}},
      {{1, 2}, {scan::kRight}, {2, 0}},
      {{3, 9}, {scan::kRight}, {3, 9}},
      {{0, 7}, {scan::kHome}, {0, 0}},
      {{0, 7}, {scan::kEnd}, {0, 14}},
      {{0, 0}, {scan::kCtrlRight}, {0, 5}},
      {{0, 5}, {scan::kCtrlRight}, {0, 11}},
      {{0, 11}, {scan::kCtrlRight}, {0, 13}},
      {{0, 13}, {scan::kCtrlRight}, {0, 14}},
      {{0, 14}, {scan::kCtrlRight}, {1, 0}},
      {{3, 9}, {scan::kCtrlRight}, {3, 9}},
      {{0, 14}, {scan::kCtrlLeft}, {0, 13}},
      {{0, 13}, {scan::kCtrlLeft}, {0, 11}},
      {{0, 3}, {scan::kCtrlLeft}, {0, 0}},
      {{1, 0}, {scan::kCtrlLeft}, {0, 13}},  // over the break to the last word before it
      {{0, 0}, {scan::kCtrlLeft}, {0, 0}},
      {{0, 3}, {scan::kUp}, {0, 3}},
      {{3, 4}, {scan::kDown}, {3, 4}},
      {{1, 1}, {scan::kCtrlEnd}, {3, 9}},
      {{3, 5}, {scan::kCtrlHome}, {0, 0}},
  };
  for (const Case& c : cases) {
    // A fresh editor for each case, so no scroll or preferred column is left from the one before.
    EditorFixture f;
    // Place and CursorPlace order line and column differently, so the values are swapped here.
    f.openFile("A.TVX", text, {c.start.column, c.start.line, 0});
    for (std::uint8_t code : c.keys) f.console.extended(code);
    f.play();
    EXPECT_EQ(f.view().cursorLine, c.end.line) << c.start.line << "," << c.start.column << " key " << int(c.keys[0]);
    EXPECT_EQ(f.view().cursorColumn, c.end.column)
        << c.start.line << "," << c.start.column << " key " << int(c.keys[0]);
  }
}

TEST(EditorMoveTest, PageKeysKeepTheCursorOnTheText) {
  struct Case {
    CursorPlace start;
    std::uint8_t key;
    std::uint16_t line, topLine;
  } cases[] = {
      {{0, 5, 0}, scan::kPgUp, 0, 0},      {{0, 30, 25}, scan::kPgUp, 7, 2},       {{0, 0, 0}, scan::kPgDn, 23, 23},
      {{0, 40, 30}, scan::kPgDn, 49, 27},  // the last line stands in the bottom row
      {{0, 3, 0}, scan::kCtrlPgDn, 22, 0}, {{0, 30, 25}, scan::kCtrlPgUp, 25, 25},
  };
  for (const Case& c : cases) {
    EditorFixture f;
    f.openFile("A.TVX", numberedLines(50), c.start);
    f.console.extended(c.key);
    f.play();
    EXPECT_EQ(f.view().cursorLine, c.line) << int(c.key) << " from " << c.start.line;
    EXPECT_EQ(f.view().topLine, c.topLine) << int(c.key) << " from " << c.start.line;
    // The blanks after the number make sure that L2 is not mistaken for L23.
    EXPECT_EQ(f.row(2, 1, 4), "L" + std::to_string(c.topLine) + (c.topLine < 10 ? "  " : " "));
    // Screen row 2 shows the top line.
    EXPECT_EQ(f.screenRow(), 2 + c.line - c.topLine);
  }
}

TEST(EditorMoveTest, VerticalMovesKeepThePreferredColumn) {
  EditorFixture f;
  f.openFile("A.TVX", std::string(60, 'a') + "\r\n0123456789\r\n" + std::string(60, 'b') + "\r\n\tx", {40, 0, 0});
  f.console.extended(scan::kDown);
  f.play();
  EXPECT_EQ(f.view().cursorColumn, 10);
  f.console.extended(scan::kDown);
  f.play();
  EXPECT_EQ(f.view().cursorColumn, 40);
  // A TAB (width 12) covers screen columns 0 to 10: the cursor goes behind it.
  f.console.extended(scan::kDown);
  f.play();
  EXPECT_EQ(f.view().cursorColumn, 2);
  // A horizontal move sets a new preferred column.
  f.console.extended(scan::kHome);
  f.console.extended(scan::kUp);
  f.play();
  EXPECT_EQ(f.view().cursorColumn, 0);

  // So does a Delete in the line: behind the TAB the cursor stands in screen
  // column 11, which the next line keeps instead of the 3 it came down with.
  EditorFixture edit;
  // The cursor comes down on screen column 3, inside the TAB, and is put behind it; Delete then
  // takes out the x.
  edit.openFile("A.TVX", "abcdef\r\n\txy\r\n0123456789abcdef", {3, 0, 0});
  edit.console.extended(scan::kDown);
  edit.console.extended(scan::kDelete);
  edit.console.extended(scan::kDown);
  edit.play();
  EXPECT_EQ(edit.view().cursorColumn, 11);
}

TEST(EditorScrollTest, TheCursorStaysLeftOfScreenColumn80) {
  EditorFixture f;
  // Column 78 stands in screen column 79, the last one the cursor may use before the text scrolls.
  f.openFile("A.TVX", std::string(100, 'a') + "\r\nshort", {78, 0, 0});
  f.play();
  EXPECT_EQ(f.view().horizontalScroll, 0);
  EXPECT_EQ(f.screenColumn(), 79);
  f.console.extended(scan::kRight);  // screen column 80 would be next
  f.play();
  // The view scrolls in steps of ten: column 79 less 10, counted from 1, gives screen column 70.
  EXPECT_EQ(f.view().horizontalScroll, 10);
  EXPECT_EQ(f.screenColumn(), 70);
  EXPECT_EQ(f.row(2, 1, 1), "<");
  // 90 of the 100 characters lie behind the scroll, more than the 80 columns can show, so the
  // right mark stands as well.
  EXPECT_EQ(f.row(2, 80, 1), ">");
  EXPECT_EQ(f.row(3, 1, 2), "< ");

  f.console.extended(scan::kEnd);
  f.play();
  // Column 100 needs a scroll of 30: with 20 it would stand in screen column 81, with 30 it stands
  // in 71.
  EXPECT_EQ(f.view().horizontalScroll, 30);
  EXPECT_EQ(f.screenColumn(), 71);
  f.console.extended(scan::kDown);  // into a line shorter than the scroll
  f.play();
  // The wanted column lies beyond the end of "short", so the cursor stops there and the scroll has
  // to go back with it.
  EXPECT_EQ(f.view().cursorColumn, 5);
  EXPECT_EQ(f.view().horizontalScroll, 0);
  EXPECT_EQ(f.screenColumn(), 6);
}

TEST(EditorScrollTest, TypingIntoColumn80ScrollsTenColumns) {
  for (std::string_view typed : {"bbb", "bbbc"}) {
    EditorFixture f;
    // Three letters bring the cursor to screen column 79, which still fits; the fourth would bring
    // it to 80 and sets off the scroll.
    f.openFile("A.TVX", std::string(75, 'a'), {75, 0, 0});
    f.console.text(typed);
    f.play();
    const bool scrolled = typed.size() == 4;
    EXPECT_EQ(f.view().horizontalScroll, scrolled ? 10 : 0) << typed;
    EXPECT_EQ(f.screenColumn(), scrolled ? 70 : 79) << typed;
    // The first typed letter is character 76 of the line, which a scroll of 10 shows in screen
    // column 66.
    EXPECT_EQ(f.row(2, scrolled ? 66 : 76, 4), scrolled ? "bbbc" : "bbb ") << typed;
  }
}

TEST(EditorScrollTest, ALineOfTabsNeverLeavesTheCursorOffTheScreen) {
  // 30 TABs reach screen column 359; the line below ends in column 240 but
  // has only 21 characters, fewer than the scroll.
  EditorFixture f;
  // Each TAB ends one column before a multiple of 12, so 30 of them reach 30 * 12 - 1 = 359 and 20
  // reach 239, with the x behind them ending at 240.
  f.openFile("A.TVX", std::string(30, '\t') + "\r\n" + std::string(20, '\t') + "x", {30, 0, 0});
  f.play();
  // 359 less 290, counted from 1, is screen column 70; a scroll of 280 would leave the cursor in
  // column 80.
  EXPECT_EQ(f.view().horizontalScroll, 290);
  f.console.extended(scan::kDown);
  f.play();
  EXPECT_EQ(f.view().cursorColumn, 21);
  // The scroll follows the screen column 240, not the character count 21, which would put the
  // cursor far off the screen.
  EXPECT_EQ(f.view().horizontalScroll, 170);
  EXPECT_EQ(f.screenColumn(), 71);
}

TEST(EditorSelectionTest, LivesForOneKeyAfterTheLastShiftMove) {
  EditorFixture f;
  f.openFile("A.TVX", "abcdefgh\r\nsecond", {2, 0, 0});
  for (int i = 0; i < 3; ++i) f.console.extended(scan::kRight, shift::kLeftShift);
  f.play();
  EXPECT_TRUE(f.view().selecting);
  // Offsets 2 to 4 are selected, the end being the first byte not included. On the screen they
  // stand in columns 3 to 5.
  EXPECT_EQ(f.view().selectionStart, 2);
  EXPECT_EQ(f.view().selectionEnd, 5);
  for (int column = 1; column <= 6; ++column) {
    EXPECT_EQ(f.console.screen().cell(column, 2).bg, column >= 3 && column <= 5 ? kBrown : kLightGrey) << column;
  }
  // While a selection stands, the hints name the clipboard keys in place of the Alt key.
  EXPECT_EQ(f.row(25, 2, 14), "1   Ctrl+C: ko");

  // One key without Shift may still use the selection; the next turn drops it.
  f.console.extended(scan::kRight);
  f.play();
  EXPECT_FALSE(f.view().selecting);
  EXPECT_EQ(f.view().selectionEnd, 0);
  EXPECT_EQ(f.console.screen().cell(4, 2).bg, kLightGrey);
  EXPECT_EQ(f.row(25, 2, 9), "1   Alt:d");
}

TEST(EditorSelectionTest, TheKeyAfterTheSelectionActsOnIt) {
  struct Case {
    const char* what;
    std::uint8_t code;
    // Delete has no character and is queued as an extended key, whereas Ctrl+C and Ctrl+X arrive
    // as control characters 3 and 24.
    bool extended;
    std::uint8_t flags;
    std::string_view text;
    // The expected values are string views made with the sv suffix, which keeps the NUL that a
    // plain C string would end at.
    std::string_view clipboard;  // empty: no clipboard file
  } cases[] = {
      {"Ctrl+C", 3, false, shift::kCtrl, "abcdefgh", "cde\0\r\n"sv},
      {"Ctrl+X", 24, false, shift::kCtrl, "abfgh", "cde\0\r\n"sv},
      {"Delete", 83, true, 0, "abfgh", ""},
  };
  for (const Case& c : cases) {
    EditorFixture f;
    f.openFile("A.TVX", "abcdefgh", {2, 0, 0});
    for (int i = 0; i < 3; ++i) f.console.extended(scan::kRight, shift::kLeftShift);
    if (c.extended) {
      f.console.extended(c.code, c.flags);
    } else {
      f.console.key(c.code, c.flags);
    }
    f.play();
    EXPECT_EQ(f.buffer().text(), c.text) << c.what;
    // Looked up with find, because operator[] would create the file whose absence is being
    // checked.
    const auto clipboard = f.files.files.find("tovak.tmp");
    EXPECT_EQ(clipboard == f.files.files.end() ? "" : clipboard->second, c.clipboard) << c.what;
    // A copy keeps the selection shown until a key without Shift follows.
    const bool kept = c.code == 3;
    EXPECT_EQ(f.view().selectionEnd, kept ? 5 : 0) << c.what;
    EXPECT_EQ(f.console.screen().cell(4, 2).bg, kept ? kBrown : kLightGrey) << c.what;
    // A plain move ends the selection that the copy kept; after a cut or a delete there is none
    // left to end.
    f.console.extended(scan::kRight);
    f.play();
    EXPECT_EQ(f.view().selectionEnd, 0) << c.what;
    EXPECT_EQ(f.console.screen().cell(4, 2).bg, kLightGrey) << c.what;
  }
}

TEST(EditorSelectionTest, ASelectionMadeBackwardsOverLines) {
  EditorFixture f;
  f.openFile("A.TVX", "abcdefgh\r\nsecond", {3, 1, 0});
  f.console.extended(scan::kUp, shift::kRightShift);
  f.console.extended(scan::kLeft, shift::kRightShift);
  f.play();
  // The cursor moved in front of the anchor, so the start follows the cursor and the anchor
  // becomes the end.
  EXPECT_EQ(f.view().selectionStart, 2);
  EXPECT_EQ(f.view().selectionEnd, 12);  // offset 9 starts "second"
  EXPECT_EQ(f.view().selectionStartLine, 0);
  EXPECT_EQ(f.view().selectionStartColumn, 2);
}

TEST(EditorSelectionTest, DeletingPutsTheCursorWhereTheBlockWas) {
  // The cursor first goes back before the anchor, then jumps past it: the
  // block now starts at the anchor, and so must the cursor after a delete.
  EditorFixture f;
  f.openFile("A.TVX", numberedLines(30, 6), {3, 2, 0});
  f.console.extended(scan::kUp, shift::kLeftShift);
  f.console.extended(scan::kPgDn, shift::kLeftShift);
  f.console.extended(83);  // Delete
  f.play();
  EXPECT_EQ(f.buffer().text().substr(0, 27), "L0xxxx\rL1xxxx\rL2xxxx\rL25xxx");
  EXPECT_EQ(f.view().cursorLine, 2);
  EXPECT_EQ(f.view().cursorColumn, 3);
  EXPECT_EQ(f.screenRow(), 2);
  EXPECT_EQ(f.screenColumn(), 4);
}

// The loop does not open menus or help itself: it returns a request, and the next call to play
// picks up the same text and cursor.
TEST(EditorKeysTest, WhatTheApplicationDoesComesBackAsARequest) {
  struct Case {
    const char* what;
    std::uint8_t code;
    std::uint8_t flags;
    EditorRequest request;
  } cases[] = {
      {"Alt+S", scan::kAltS, shift::kAlt, EditorRequest::kFileMenu},
      {"F10", scan::kF10, 0, EditorRequest::kFileMenu},
      {"Alt+A", scan::kAltA, shift::kAlt, EditorRequest::kToolsMenu},
      {"Alt+N", scan::kAltN, shift::kAlt, EditorRequest::kHelpMenu},
      {"F1", scan::kF1, 0, EditorRequest::kHelp},
      {"F2", scan::kF2, 0, EditorRequest::kSaveAs},
      {"Alt+F4", scan::kAltF4, shift::kAlt, EditorRequest::kQuit},
  };
  for (const Case& c : cases) {
    EditorFixture f;
    f.openFile("A.TVX", "GOTO LOOP", {6, 0, 0});
    f.console.extended(c.code, c.flags);
    EXPECT_EQ(f.play(), c.request) << c.what;
    // Back from the application the loop goes on where it was.
    EXPECT_FALSE(f.play()) << c.what;
    EXPECT_EQ(f.view().cursorColumn, 6) << c.what;
    EXPECT_EQ(f.row(2, 1, 9), "GOTO LOOP") << c.what;
  }
  EditorFixture f;
  f.openFile("A.TVX", "GOTO LOOP", {6, 0, 0});
  f.console.extended(scan::kF1);
  f.play();
  // The word stays available after the loop has returned, so whoever handles the help request can
  // ask for it. Column 6 is inside LOOP, which takes columns 5 to 8.
  EXPECT_EQ(f.editor->wordAtCursor(), "LOOP");
}

TEST(EditorKeysTest, AltPressedAndReleasedAloneOpensTheFileMenu) {
  EditorFixture f;
  f.openFile("A.TVX", "x");
  // What was typed goes into the text before the menu opens.
  f.console.key('q');
  // Alt goes down and up with no key between, which is what sets the gesture apart from Alt held
  // for a letter.
  f.console.modifiers(shift::kAlt);
  f.console.modifiers(0);
  EXPECT_EQ(f.play(), EditorRequest::kFileMenu);
  EXPECT_EQ(f.buffer().text().substr(0, 2), "qx");

  // Alt with a key is that key, not the menu.
  f.console.modifiers(shift::kAlt);
  f.console.extended(scan::kAltA, shift::kAlt);
  f.console.modifiers(0);
  EXPECT_EQ(f.play(), EditorRequest::kToolsMenu);
  // The release of Alt is still in the script when Alt+A returns. It must not count as Alt pressed
  // alone and open the file menu now.
  EXPECT_FALSE(f.play());
}

TEST(EditorKeysTest, AltWithLeftShiftSwitchesTheLayoutOnce) {
  EditorFixture f;
  f.openFile("A.TVX", "x");
  // The fixture starts with the layout off, so a gesture counted twice, once on pressing and once
  // on releasing, would end up off again.
  f.console.modifiers(shift::kAlt | shift::kLeftShift);
  f.console.modifiers(0);
  EXPECT_FALSE(f.play());
  EXPECT_TRUE(f.config.czechInput);
  EXPECT_EQ(f.row(1, 1, 14), " Soubor    nÁs"_cp852);
  EXPECT_EQ(f.row(2, 1, 2), "x ");

  f.console.extended(scan::kAltC, shift::kAlt);
  EXPECT_FALSE(f.play());
  EXPECT_FALSE(f.config.czechInput);
  // With the layout off, the accents of the menu row are folded to plain letters.
  EXPECT_EQ(f.row(1, 1, 14), " Soubor    nAs");
}

// A file whose text is exactly 40000 bytes: lines of nine x's, the last of ten.
std::string fullText() {
  std::string text;
  // In the buffer a break is one byte, so these lines take 3999 * 10 = 39990 bytes and the last
  // ten x's fill it to 40000.
  for (int i = 0; i < 3999; ++i) text += "xxxxxxxxx\r\n";
  return text + "xxxxxxxxxx\r\n";
}

constexpr std::string_view kFullShown = "SOUBOR DOSAHL MAX.DELKU";  // accents folded

TEST(EditorFullBufferTest, KeysThatNeedTheTextWaitUntilTheTypedLineFits) {
  using Press = std::function<void(FakeConsole&)>;
  // Each helper returns a function that queues the key later, so one table entry can be pressed
  // more than once and on different consoles.
  const auto extended = [](std::uint8_t code, std::uint8_t flags = 0) -> Press {
    return [=](FakeConsole& console) { console.extended(code, flags); };
  };
  const auto character = [](std::uint8_t code, std::uint8_t flags) -> Press {
    return [=](FakeConsole& console) { console.key(code, flags); };
  };
  // Modifiers pressed and let go without a key between.
  const auto gesture = [](std::uint8_t held) -> Press {
    return [=](FakeConsole& console) {
      console.modifiers(held);
      console.modifiers(0);
    };
  };
  struct Case {
    const char* what;
    Press press;
    std::optional<EditorRequest> once;  // what the key does when the line fits
  } cases[] = {
      {"Alt+F4", extended(scan::kAltF4, shift::kAlt), EditorRequest::kQuit},
      {"F10", extended(scan::kF10), EditorRequest::kFileMenu},
      {"Alt+S", extended(scan::kAltS, shift::kAlt), EditorRequest::kFileMenu},
      {"Alt alone", gesture(shift::kAlt), EditorRequest::kFileMenu},
      {"Alt+A", extended(scan::kAltA, shift::kAlt), EditorRequest::kToolsMenu},
      {"Alt+N", extended(scan::kAltN, shift::kAlt), EditorRequest::kHelpMenu},
      {"F1", extended(scan::kF1), EditorRequest::kHelp},
      {"F2", extended(scan::kF2), EditorRequest::kSaveAs},
      {"F9", extended(scan::kF9), std::nullopt},
      {"Down", extended(scan::kDown), std::nullopt},
      {"PgUp", extended(scan::kPgUp), std::nullopt},
      {"Ctrl+Home", extended(scan::kCtrlHome, shift::kCtrl), std::nullopt},
      {"Shift+Right", extended(scan::kRight, shift::kLeftShift), std::nullopt},
      {"Ctrl+C", character(3, shift::kCtrl), std::nullopt},
      {"Ctrl+X", character(24, shift::kCtrl), std::nullopt},
      {"Ctrl+V", character(22, shift::kCtrl), std::nullopt},
      {"Ctrl+F", character(6, shift::kCtrl), std::nullopt},
      {"Ctrl+Enter", character(10, shift::kCtrl), std::nullopt},
      {"Alt+C", extended(scan::kAltC, shift::kAlt), std::nullopt},
      {"Alt with left Shift", gesture(shift::kAlt | shift::kLeftShift), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorFixture f;
    // Gives Ctrl+V something to paste, so that an unchanged text shows the key was held back.
    f.files.files["tovak.tmp"] = "pasted\r\n";
    f.openFile("FULL.TXT", fullText(), {3, 2, 0});
    // Makes the line ten characters long, one more than the full buffer can take back.
    f.console.key('q');
    c.press(f.console);
    // Even the keys that normally return a request leave the loop running, because leaving would
    // lose the typed character.
    EXPECT_EQ(f.play(), std::nullopt);
    EXPECT_EQ(f.buffer().editLine(), "xxxqxxxxxx");
    EXPECT_EQ(f.buffer().text().substr(20, 10), "xxxxxxxxx\r");
    EXPECT_EQ(f.view().cursorLine, 2);
    EXPECT_EQ(f.view().cursorColumn, 4);
    EXPECT_EQ(f.row(4, 1, 11), "xxxqxxxxxx ");
    EXPECT_EQ(f.row(25, 2, kFullShown.size()), kFullShown);
    // The two layout keys have to wait too, so the setting must not have changed.
    EXPECT_FALSE(f.config.czechInput);
    EXPECT_EQ(f.buffer().textLength(), TextBuffer::kCapacity);
  }
  // Once the line fits, the request goes on with the line in the text.
  for (const Case& c : cases) {
    if (!c.once) continue;
    SCOPED_TRACE(c.what);
    EditorFixture f;
    f.openFile("FULL.TXT", fullText(), {3, 2, 0});
    f.console.key('q');
    // Refused, as in the first round. If it returned its request already, play would end here and
    // the text checked below would still have nine x's.
    c.press(f.console);
    f.console.key(8);  // Backspace
    // Backspace took out the q and this takes out an x as well, so the line goes back one byte
    // shorter than it was and the second press succeeds.
    f.console.extended(scan::kDelete);
    c.press(f.console);
    EXPECT_EQ(f.play(), c.once);
    EXPECT_EQ(f.buffer().text().substr(20, 9), "xxxxxxxx\r");
  }
}

// Moves inside the line need no commit. A move that would leave it stops at its edge, column 0 or
// 10, instead of reaching the neighbouring line.
TEST(EditorFullBufferTest, InTheTypedLineTheCursorMovesAndTheMessageStays) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> keys;  // extended codes after typing q at column 3
    std::uint16_t column;
  } cases[] = {
      {"typing", {}, 4},
      {"End, then Right past the line end", {scan::kEnd, scan::kRight}, 10},
      {"Home, then Left past the line start", {scan::kHome, scan::kLeft}, 0},
      {"Ctrl+Left out of the line", {scan::kCtrlLeft, scan::kCtrlLeft}, 0},
      {"Ctrl+Right out of the line", {scan::kCtrlRight, scan::kCtrlRight}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorFixture f;
    f.openFile("FULL.TXT", fullText(), {3, 2, 0});
    f.console.key('q');
    for (std::uint8_t key : c.keys) f.console.extended(key);
    EXPECT_EQ(f.play(), std::nullopt);
    EXPECT_EQ(f.buffer().editLine(), "xxxqxxxxxx");
    EXPECT_EQ(f.view().cursorLine, 2);
    EXPECT_EQ(f.view().cursorColumn, c.column);
    EXPECT_EQ(f.row(4, 1, 11), "xxxqxxxxxx ");
    EXPECT_EQ(f.row(25, 2, kFullShown.size()), kFullShown);
  }

  // Taking a character out of the line makes it fit: the hints come back,
  // and the line goes into the text when the cursor leaves it.
  EditorFixture f;
  f.openFile("FULL.TXT", fullText(), {3, 2, 0});
  f.console.key('q');
  f.console.extended(scan::kHome);
  // Taking out the first x brings the line back to nine characters, so it fits again with the q in
  // it.
  f.console.extended(scan::kDelete);
  f.console.extended(scan::kDown);
  EXPECT_EQ(f.play(), std::nullopt);
  EXPECT_EQ(f.buffer().text().substr(20, 10), "xxqxxxxxx\r");
  EXPECT_EQ(f.view().cursorLine, 3);
  EXPECT_EQ(f.row(25, 2, 9), "4   Alt:d");
}

TEST(EditorCompileTest, TheFirstErrorPutsTheCursorOnItsLineAndColumn) {
  EditorFixture f;
  f.openFile("A.TVX", "X=1\r\nX=2\r\nX=1 : GOTO NOWHERE\r\nX=3");
  f.console.extended(scan::kF9);
  EXPECT_FALSE(f.play());
  EXPECT_EQ(f.view().cursorLine, 2);
  // Taken from the compiler's own result, so the test follows the reported column and does not fix
  // its value.
  EXPECT_EQ(f.view().cursorColumn, f.editor->lastCompile().errorColumn);
  EXPECT_EQ(f.console.screen().cell(2, 25).bg, kRed);
  EXPECT_EQ(f.row(25, 2, 6), std::string(f.editor->lastCompile().CompileError.view().substr(0, 6)));
  // A failed compile must not count as done, or the next F9 would skip it.
  EXPECT_TRUE(f.buffer().needsCompile());
  // The message stands until the next key.
  f.console.extended(scan::kLeft);
  f.play();
  EXPECT_EQ(f.row(25, 2, 3), "3  ");
}

TEST(EditorCompileTest, SuccessShowsTheBlocksAndAnUnchangedTextIsNotCompiledAgain) {
  EditorFixture f;
  f.openFile("A.TVX", "X=1\r\n");
  f.console.extended(scan::kF9);
  EXPECT_EQ(f.play(), EditorRequest::kDownload);
  // Without the Czech mode the accents are folded.
  EXPECT_EQ(f.row(14, 29, 17), "     ZKOMPILOVANO");
  EXPECT_EQ(f.row(15, 29, 22), " ADRESA  BYTU  ODESLAT");
  EXPECT_EQ(f.row(16, 29, 20).substr(0, 9), "  0      ");
  EXPECT_EQ(f.row(16, 29, 20).substr(17), "Ano");
  EXPECT_FALSE(f.buffer().needsCompile());
  // Counts the writes of the code file, the only trace that tells a real compile from a reused
  // result.
  const auto codeWrites = [&f] {
    int count = 0;
    for (const auto& write : f.files.writes) count += write.name == "tvx_1.tmp";
    return count;
  };
  EXPECT_EQ(codeWrites(), 1);
  EXPECT_EQ(f.files.files["A.TVX"], "X=1\r\n");

  EXPECT_FALSE(f.play());  // the application's download ends; the text is back
  EXPECT_EQ(f.row(14, 29, 17), std::string(17, ' '));
  f.console.extended(scan::kF9);
  EXPECT_EQ(f.play(), EditorRequest::kDownload);
  // Still one write: the unchanged text was not compiled again, yet the result window and the
  // download request came as before.
  EXPECT_EQ(codeWrites(), 1);
  EXPECT_EQ(f.row(14, 29, 17), "     ZKOMPILOVANO");
}

TEST(EditorCompileTest, WithNothingToSendTheResultStaysUntilAKeyWhichIsThrownAway) {
  EditorFixture waiting;
  // The answer in the last column of the window turns to NE with this source, and no download
  // request follows.
  waiting.openFile("A.TVX", "X=1\r\nOFFMOVE");
  waiting.console.extended(scan::kF9);
  EXPECT_FALSE(waiting.play());
  EXPECT_EQ(waiting.row(16, 29, 20).substr(17), " NE");

  EditorFixture f;
  f.openFile("A.TVX", "X=1\r\nOFFMOVE");
  f.console.extended(scan::kF9);
  f.console.modifiers(0);  // the compile would swallow a key typed ahead
  f.console.key('q');
  EXPECT_FALSE(f.play());
  // The key that closed the window must not end up in the text.
  EXPECT_EQ(f.buffer().text(), "X=1\rOFFMOVE");
  EXPECT_EQ(f.row(14, 29, 17), std::string(17, ' '));
  EXPECT_EQ(f.row(25, 2, 9), "1   Alt:d");
}

TEST(EditorCompileTest, EscBetweenLinesStopsSilently) {
  EditorFixture f;
  f.openFile("A.TVX", "X=1\r\nX=2\r\nX=3\r\n");
  f.console.extended(scan::kF9);
  // Queued behind F9, so the compile reads it as its signal to stop.
  f.console.key(27);
  EXPECT_FALSE(f.play());
  EXPECT_TRUE(f.buffer().needsCompile());
  EXPECT_EQ(f.row(25, 2, 9), "1   Alt:d");
  // The compile window is gone too, and the status row shows the usual hints, not an error.
  EXPECT_EQ(f.row(11, 29, 23).find("KOMPILACE"), std::string::npos);
}

namespace compiling {

// Counts writes instead of comparing contents, as a file rewritten with the same text would
// otherwise go unnoticed.
int writesTo(EditorFixture& f, std::string_view name) {
  int count = 0;
  for (const auto& write : f.files.writes) count += write.name == name;
  return count;
}

}  // namespace compiling

TEST(EditorCompileTest, F9WritesTheFileOnlyAfterAChange) {
  EditorFixture f;
  // The cursor stands behind X=1, so typing 2 makes it X=12.
  f.openFile("A.TVX", "X=1\r\n", {3, 0, 0});
  f.console.extended(scan::kF9);
  EXPECT_EQ(f.play(), EditorRequest::kDownload);
  // The text is unchanged since loading, so there is nothing to write back before compiling.
  EXPECT_EQ(compiling::writesTo(f, "A.TVX"), 0);

  EXPECT_FALSE(f.play());
  f.console.key('2');
  f.console.extended(scan::kF9);
  EXPECT_EQ(f.play(), EditorRequest::kDownload);
  EXPECT_EQ(f.files.files["A.TVX"], "X=12\r\n");
  EXPECT_FALSE(f.buffer().modified());
}

TEST(EditorCompileTest, AFileLoadedInPartIsWrittenOnlyByTheUsersOwnSave) {
  std::string tooLong = "X=11\r\n";
  while (tooLong.size() < TextBuffer::kCapacity + 1000) tooLong += "'" + std::string(200, 'a') + "\r\n";
  // Three ways to lose text on loading: a line over 255 characters, a Ctrl+Z before the end, and
  // more text than the buffer holds. Ctrl+Z is written in octal because a hex escape would take
  // the B behind it as another digit.
  const std::string files[] = {"X=11\r\n'" + std::string(300, 'a') + "\r\n", "X=11\r\n\032B=2\r\n", tooLong};
  for (const std::string& file : files) {
    EditorFixture f;
    f.openFile("A.TVX", file, {4, 0, 0});
    f.console.key(' ');  // closes "SOUBOR NENÍ ZOBRAZEN CELÝ"
    f.console.key(8);    // a change that even the full buffer takes
    f.console.extended(scan::kF9);
    // The compile takes the text from the buffer.
    EXPECT_EQ(f.play(), EditorRequest::kDownload) << file.size();
    // Writing the shortened text back would destroy the part of the file that was not loaded, so
    // F9 compiles without saving.
    EXPECT_EQ(compiling::writesTo(f, "A.TVX"), 0) << file.size();
    EXPECT_TRUE(f.buffer().modified());

    // One key is enough here: saving over a file loaded in part asks no second question about
    // replacing it.
    f.console.key('a');
    EXPECT_EQ(f.editor->confirmDiscard(), 'A');
    EXPECT_EQ(f.files.files["A.TVX"].substr(0, 5), "X=1\r\n") << file.size();
    // From then on the file is the text.
    EXPECT_FALSE(f.play());
    f.console.key('2');
    // After the user's own save nothing on disk is missing from the text, so F9 saves changes by
    // itself again.
    f.console.extended(scan::kF9);
    EXPECT_EQ(f.play(), EditorRequest::kDownload) << file.size();
    EXPECT_EQ(f.files.files["A.TVX"].substr(0, 6), "X=12\r\n") << file.size();
  }
}

TEST(EditorCompileTest, AWriteThatFailsIsReportedAndTheChangesStay) {
  struct Case {
    const char* failing;  // the user's source is read-only, the code dump meets a full disk
    std::string_view source;
    std::string message;
  } cases[] = {
      {"A.TVX", "X=1\r\n", "SOUBOR NELZE ULOZIT: A.TVX: Permission denied"},
      {"savecode.txt", "X=1\r\nSAVECODE 1\r\n", "SAVECODE NELZE ZAPSAT: savecode.txt: No space left on device"},
  };
  for (const Case& c : cases) {
    EditorFixture f;
    f.openFile("A.TVX", c.source, {3, 0, 0});
    // The source is refused as read-only, while the other file fails during writing, so both kinds
    // of error are reported.
    if (c.failing == std::string_view("A.TVX")) {
      f.files.readOnly.insert(c.failing);
    } else {
      f.files.failWritesOf[c.failing] = "No space left on device";
    }
    f.console.key('2');
    f.console.extended(scan::kF9);
    // Neither failure stops the compile, because the code comes from the text in the buffer.
    EXPECT_EQ(f.play(), EditorRequest::kDownload) << c.failing;
    EXPECT_EQ(f.row(25, 2, c.message.size()), c.message);
    // If only the code dump failed, the source has been saved and nothing is pending; if the
    // source failed, the change still waits to be saved.
    EXPECT_EQ(f.buffer().modified(), c.failing == std::string_view("A.TVX"));
    // The message outlasts the result window.
    EXPECT_FALSE(f.play());
    EXPECT_EQ(f.row(25, 2, c.message.size()), c.message);
  }
}

}  // namespace
