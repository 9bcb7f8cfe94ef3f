/*
 * Runs the pull-down menu against scripted input and checks three things: the result returned, the
 * selection left for the caller and the cells drawn. Items and descriptions are comma-separated
 * lists matched by position, and an item's hot letter comes from its label. The input is queued
 * before the menu opens; the menu reads it until a key chooses or closes. If the script ends
 * first, the console throws with the menu still open, which lets a test inspect it in the middle
 * of its work. The fixture's Czech mode keeps the accents on the screen.
 */
#include "ui/pull_down_menu.h"

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/cp852.h"
#include "platform/key_codes.h"
#include "ui_fixture.h"

namespace {

using PullDownMenuTest = UiTest;

// The hot letters are O, U, A, V and K. The third is A because the label's first capital stands
// inside the word.
constexpr std::string_view kItems = "Otevři,Ulož ,ulož jAko F2,Výpis kódů,Konec  Alt+F4"_cp852;
// Five items have only three descriptions here, so the last two items show an empty status line.
constexpr std::string_view kDescriptions = "Vybere jiný soubor,Uloží soubor,Přejmenuje soubor"_cp852;

// One thing the user does: a character, an extended key, or the modifier
// keys held from then on.
struct Input {
  enum Kind { kCharacter, kExtended, kModifiers } kind;
  std::uint8_t code;
};
Input ch(std::uint8_t c) { return {Input::kCharacter, c}; }
Input ext(std::uint8_t scan) { return {Input::kExtended, scan}; }
Input held(std::uint8_t modifiers) { return {Input::kModifiers, modifiers}; }

// The letter is the first character between '0' and 'Z' once accents are folded. That range also
// takes in ':' and '@', which lie between the digits and the capitals, but not '[' just after Z.
// Small letters never qualify, and a label without a match gives 0.
TEST(HotLetter, FirstCharacterFromTheDigitsToTheCapitals) {
  struct Case {
    std::string_view label;
    std::uint8_t letter;
  } cases[] = {
      {"nAjdi  F7/F8=dál"_cp852, 'A'},
      {"ulož jAko F2"_cp852, 'A'},
      {"Čeština Alt+l.Shift"_cp852, 'C'},  // an accented capital is its plain letter
      {"Ótevri"_cp852, 'O'},
      {"1.A.TVX       ", '1'},
      {"seznam Instrukcí"_cp852, 'I'},
      {"načíst Hodnotu"_cp852, 'H'},
      {"ab:c", ':'},
      {"ab@", '@'},
      {"a[b]", 0},          // past "Z"
      {"ěščř é"_cp852, 0},  // small accented letters fold to small ones
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(hotLetter(c.label), c.letter) << c.label;
}

class MenuRun : public PullDownMenuTest {
 protected:
  // Plays the inputs to the File-like menu above at column 2, row 2.
  std::uint8_t play(const std::vector<Input>& inputs, std::string_view items = kItems) {
    for (const Input& input : inputs) {
      if (input.kind == Input::kCharacter) console.key(input.code);
      if (input.kind == Input::kExtended) console.extended(input.code);
      if (input.kind == Input::kModifiers) console.modifiers(input.code);
    }
    return pullDownMenu(ui, 2, 2, items, kDescriptions, selection);
  }
  // The menu reads its starting highlight from here and writes the final one back, so the value
  // carries over from one run to the next unless a test sets it.
  std::uint8_t selection = 0;
};

// The result is the chosen item's hot letter or one of the closing codes. Leaving sideways sets
// the selection back to 0, while Esc, F10 and Alt keep the highlight where it was. For Alt, a
// press counts only if it began after the menu opened: an Alt already down at that time is merely
// released, and the menu goes on reading keys.
TEST_F(MenuRun, KeysAndResults) {
  struct Case {
    std::string_view name;
    std::uint8_t selectionBefore;
    std::vector<Input> inputs;
    std::uint8_t result;
    std::uint8_t selectionAfter;
  } cases[] = {
      {"Enter chooses the highlighted item", 2, {ch(key::kEnter)}, 'A', 2},
      {"Up on the first item goes to the last", 0, {ext(scan::kUp), ch(key::kEnter)}, 'K', 4},
      {"Down on the last item goes to the first", 4, {ext(scan::kDown), ch(key::kEnter)}, 'O', 0},
      {"Down, Down, Up", 0, {ext(scan::kDown), ext(scan::kDown), ext(scan::kUp), ch(key::kEnter)}, 'U', 1},
      {"End", 1, {ext(scan::kEnd), ch(key::kEsc)}, 0, 4},
      {"Home", 3, {ext(scan::kHome), ch(key::kEnter)}, 'O', 0},
      {"a selection past the last item starts on the last", 9, {ch(key::kEnter)}, 'K', 4},
      {"Left", 3, {ext(scan::kLeft)}, menu_result::kLeft, 0},
      {"Shift+Tab", 3, {ext(scan::kShiftTab)}, menu_result::kLeft, 0},
      {"Right", 3, {ext(scan::kRight)}, menu_result::kRight, 0},
      {"Tab", 3, {ch(key::kTab)}, menu_result::kRight, 0},
      {"F10 closes, keeping the highlight", 3, {ext(scan::kF10)}, menu_result::kClosed, 3},
      {"Esc closes", 1, {ch(key::kEsc)}, menu_result::kClosed, 1},
      {"a small hot letter", 0, {ch('a')}, 'A', 2},
      {"a capital hot letter", 0, {ch('V')}, 'V', 3},
      {"a letter that is no hot letter is ignored", 1, {ch('x'), ch('j'), ext(scan::kF1), ch(key::kEsc)}, 0, 1},
      {"Alt pressed and released alone closes", 2, {held(0), held(shift::kAlt), held(0)}, menu_result::kClosed, 2},
      {"Alt held when the menu opened is released first", 0, {held(shift::kAlt), held(0), ch('u')}, 'U', 1},
  };
  for (const Case& c : cases) {
    selection = c.selectionBefore;
    EXPECT_EQ(play(c.inputs), c.result) << c.name;
    EXPECT_EQ(selection, c.selectionAfter) << c.name;
    // Leftover input would mean that the menu closed on an earlier key than the case intends.
    EXPECT_TRUE(console.scriptEmpty()) << c.name;
  }
}

TEST_F(MenuRun, AccentedHotLetterAndTheFirstItemThatHasIt) {
  // Two labels answer to C, Čeština by folding and Cesta directly. The earlier one wins, which the
  // selection shows, as both would return the same letter.
  EXPECT_EQ(play({ch('c')}, "Kompilace F9,Čeština Alt+l.Shift,Cesta"_cp852), 'C');
  EXPECT_EQ(selection, 1);
  EXPECT_EQ(play({ch('k')}, "abc,Kompilace F9,Konec"_cp852), 'K');
  EXPECT_EQ(selection, 1);
}

TEST_F(MenuRun, DrawsTheBoxTheHighlightAndTheDescription) {
  // Dots fill the screen so that any cell the menu writes outside its box or the status line shows
  // up as a missing dot.
  for (int row = 1; row <= 25; ++row) {
    screen().gotoXY(1, row);
    screen().write(std::string(row < 25 ? 80 : 79, '.'));  // the last cell would scroll
  }
  selection = 1;
  // The hot letter moves the highlight from item 1 to item 2 before the menu returns, so the
  // picture checked below is the one left after the choice.
  EXPECT_EQ(play({ch('a')}), 'A');
  // A blank and the labels padded to the longest ("Konec  Alt+F4", 13), and
  // a blank column: columns 2 to 16, rows 2 to 6.
  const std::vector<std::string_view> rows = {
      " Otevři        "_cp852, " Ulož          "_cp852, " ulož jAko F2  "_cp852,
      " Výpis kódů    "_cp852, " Konec  Alt+F4 "_cp852,
  };
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(screen().text(2 + i, 1, 17), "." + std::string(rows[i]) + ".") << "row " << 2 + i;
    for (int column = 2; column <= 16; ++column) {
      // The highlight covers the leading blank and the 13 label cells, columns 2 to 15. The
      // closing blank in column 16 keeps the box colour.
      const bool highlighted = i == 2 && column <= 15;
      EXPECT_EQ(screen().cell(column, 2 + i).bg, highlighted ? kBrown : kCyan) << column << "," << 2 + i;
      if (column <= 15) {
        EXPECT_EQ(screen().cell(column, 2 + i).fg, kWhite) << column << "," << 2 + i;
      }
    }
  }
  EXPECT_EQ(screen().text(7, 1, 17), std::string(17, '.'));
  // The description is padded over columns 2 to 78: 17 characters and 60 blanks. The dots in
  // columns 1 and 79 survive, and column 80 was never filled.
  EXPECT_EQ(screen().text(25, 1, 80), "." + std::string("Přejmenuje soubor"_cp852) + std::string(60, ' ') + ". ");
  EXPECT_EQ(screen().cell(2, 25).bg, kCyan);
  EXPECT_EQ(screen().window(), WindowRect{});
}

TEST_F(MenuRun, DescriptionFollowsTheHighlightAndMissingOnesAreEmpty) {
  selection = 2;
  // The script ends with the menu waiting for the next key.
  EXPECT_THROW(play({ext(scan::kUp)}), FakeConsole::ScriptExhausted);
  // Up goes from item 2 to item 1, whose text has 12 characters; 65 blanks wipe what the longer
  // description before it left in the 77 cells.
  EXPECT_EQ(screen().text(25, 2, 77), std::string("Uloží soubor"_cp852) + std::string(65, ' '));
  EXPECT_EQ(screen().cell(2, 3).bg, kBrown);
  // Item 1 of a menu that starts in row 2 is in row 3, and its label begins one column after the
  // leading blank.
  EXPECT_EQ(screen().cursorRow(), 3);  // on the highlighted item's label
  EXPECT_EQ(screen().cursorColumn(), 3);
  selection = 3;
  EXPECT_THROW(play({}), FakeConsole::ScriptExhausted);
  EXPECT_EQ(screen().text(25, 2, 77), std::string(77, ' '));
}

TEST_F(MenuRun, ListsAreSplitAtCommasAndCut) {
  // A trailing comma adds no item, an inner empty label is an item, labels
  // are cut to 16 and descriptions to 40 characters.
  selection = 0;
  const std::string items = std::string(20, 'L') + ",,x,";
  console.extended(scan::kEnd);
  console.key(key::kEnter);
  // The list holds three items: the cut label, an empty one and x. End goes to index 2, and
  // choosing x returns 0 because a small letter is no hot letter.
  EXPECT_EQ(pullDownMenu(ui, 2, 2, items, std::string(50, 'd'), selection), 0);
  EXPECT_EQ(selection, 2);
  EXPECT_EQ(screen().text(2, 2, 18), " " + std::string(16, 'L') + " ");
  EXPECT_EQ(screen().text(3, 2, 18), std::string(18, ' '));
  EXPECT_EQ(screen().text(4, 2, 18), " x" + std::string(16, ' '));
  // Row 5 would hold a fourth item if the trailing comma had made one.
  EXPECT_NE(screen().cell(2, 5).bg, kCyan);

  console.key(key::kEsc);
  // The only description belongs to item 0, so the highlight has to go back there before its cut
  // to 40 characters can be seen.
  selection = 0;
  pullDownMenu(ui, 2, 2, items, std::string(50, 'd'), selection);
  EXPECT_EQ(screen().text(25, 2, 41), std::string(40, 'd') + " ");
}

TEST_F(MenuRun, AMenuKeepsToTheScreen) {
  std::string items;
  // 26 items are far more than the rows below row 20 can hold. End has to stop at the last item
  // shown, E, and not at Z.
  for (char c = 'A'; c <= 'Z'; ++c) items += std::string(1, c) + ",";
  console.extended(scan::kEnd);
  console.key(key::kEnter);
  // Rows 20 to 24: five items; the box moves left from the right edge.
  EXPECT_EQ(pullDownMenu(ui, 78, 20, items, "", selection), 'E');
  EXPECT_EQ(screen().text(24, 78, 3), " E ");
  EXPECT_EQ(screen().cell(80, 24).bg, kCyan);
  EXPECT_EQ(screen().cell(79, 25).bg, kBlack);  // beside the status line, untouched
  // Without items the menu returns at once: no input is queued here, so a read would throw.
  EXPECT_EQ(pullDownMenu(ui, 2, 2, "", "", selection), menu_result::kClosed);
}

TEST_F(MenuRun, AccentsFollowTheCzechMode) {
  // Outside Czech mode, labels and descriptions are both drawn with plain letters, although the
  // lists passed in are the same.
  czechInput = false;
  console.key(key::kEsc);
  pullDownMenu(ui, 2, 2, kItems, kDescriptions, selection);
  EXPECT_EQ(screen().text(2, 2, 8), " Otevri ");
  EXPECT_EQ(screen().text(25, 2, 18), "Vybere jiny soubor");
}

}  // namespace
