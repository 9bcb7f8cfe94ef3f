/*
 * Plays scripted keys into the line and number fields and checks the key that ended the edit, the
 * resulting value and the cells on the screen. The keys are queued before the field is called,
 * which then reads them until one of them ends it. A script that runs out throws, which the
 * drawing test uses to look at a field still waiting. The later tests add what the keyboard layer
 * brings in: Czech translation and the layout switch in the middle of an edit.
 */
#include "ui/input_fields.h"

#include <string>
#include <vector>

#include "ui/keyboard.h"
#include "ui_fixture.h"

namespace {

// The US layout is set so that scripted digits and letters reach the field unchanged; tests of the
// Czech layout switch it back on themselves.
class InputFieldsTest : public UiTest {
 protected:
  InputFieldsTest() { czechInput = false; }
};

// A key as the keyboard reports it: a character, or 0 and a scan code.
struct Key {
  std::uint8_t code;
  std::uint8_t scan = 0;
  std::uint8_t shiftFlags = 0;
};

constexpr Key kLeft{0, 75}, kRight{0, 77}, kHome{0, 71}, kEnd{0, 79}, kDelete{0, 83};
constexpr Key kCtrlLeft{0, 115, shift::kCtrl}, kCtrlRight{0, 116, shift::kCtrl};
// The fields report an ending key by its character, or by its scan code if it is an extended key:
// Shift+Tab ends with 15 and Up with 72. Alt+F4 is the exception and ends as Esc, 27.
constexpr Key kAltF4{0, 107, shift::kAlt}, kShiftTab{0, 15, shift::kRightShift};
constexpr Key kUp{0, 72}, kDown{0, 80}, kF1{0, 59};
constexpr Key kEnter{13}, kEsc{27}, kTab{9}, kBackspace{8};

void script(FakeConsole& console, const std::vector<Key>& keys) {
  for (const Key& key : keys) {
    if (key.code == 0) {
      console.extended(key.scan, key.shiftFlags);
    } else {
      console.key(key.code, key.shiftFlags);
    }
  }
}

TEST_F(InputFieldsTest, LineFieldEdits) {
  struct Case {
    const char* what;
    std::string initial;
    int width;
    std::vector<Key> keys;
    std::uint8_t result;
    std::string text;
  };
  // The first typed character replaces the initial text unless a caret key such as End came before
  // it. In a full field, typing at the end overwrites the last character: with width 3, a b c d e
  // leaves "abe", since d replaces c and e replaces d.
  const Case cases[] = {
      {"typing replaces the whole text", "123", 5, {{'4'}, kEnter}, 13, "4"},
      {"End keeps it and appends", "123", 4, {kEnd, {'4'}, kEnter}, 13, "1234"},
      {"a full field replaces its last character", "123", 3, {kEnd, {'4'}, kEnter}, 13, "124"},
      {"Backspace at the start deletes nothing", "123", 5, {kHome, kBackspace, kEnter}, 13, "123"},
      {"Backspace deletes before the caret", "123", 5, {kLeft, kBackspace, kEnter}, 13, "13"},
      {"Delete deletes after the caret", "123", 5, {kHome, kDelete, kEnter}, 13, "23"},
      {"Left stops at the start", "123", 5, {kHome, kLeft, {'x'}, kEnter}, 13, "x123"},
      {"Right then typing inserts", "123", 5, {kHome, kRight, {'x'}, kEnter}, 13, "1x23"},
      {"Ctrl+Right goes to the next word", "ab cd", 10, {kHome, kCtrlRight, {'X'}, kEnter}, 13, "ab Xcd"},
      {"Ctrl+Right past the last word stops at the end",
       "ab cd",
       10,
       {kHome, kCtrlRight, kCtrlRight, {'X'}, kEnter},
       13,
       "ab cdX"},
      {"Ctrl+Left goes to the word start", "ab,cd", 10, {kCtrlLeft, {'X'}, kEnter}, 13, "ab,Xcd"},
      {"Esc keeps the text", "123", 5, {{'9'}, kEsc}, 27, "123"},
      {"Alt+F4 is Esc", "123", 5, {{'9'}, kAltF4}, 27, "123"},
      {"Tab keeps the edit", "123", 5, {{'7'}, kTab}, 9, "7"},
      {"Shift+Tab keeps the edit", "123", 5, {{'7'}, kShiftTab}, 15, "7"},
      {"Up keeps the edit", "123", 5, {kEnd, {'4'}, kUp}, 72, "1234"},
      {"Down keeps the edit", "123", 5, {kDown}, 80, "123"},
      {"other extended keys do nothing", "123", 5, {kF1, kEnter}, 13, "123"},
      {"trailing blanks go", "ab  ", 6, {kEnter}, 13, "ab"},
      {"one blank stays", "   ", 6, {kEsc}, 27, " "},
      {"a long text is cut to the width", "abcdefgh", 4, {kEsc}, 27, "abcd"},
      {"typing is cut to the width", "", 3, {{'a'}, {'b'}, {'c'}, {'d'}, {'e'}, kEnter}, 13, "abe"},
  };
  for (const Case& c : cases) {
    // A console of its own keeps keys left over by a failing case out of the next one.
    FakeConsole keys;
    UiContext context{keys, czechInput, status};
    script(keys, c.keys);
    ShortStr text(c.initial);
    EXPECT_EQ(editLineField(context, 3, 2, c.width, text), c.result) << c.what;
    EXPECT_EQ(text, c.text) << c.what;
    // An empty script shows that the field read on to its ending key and did not return early.
    EXPECT_TRUE(keys.scriptEmpty()) << c.what;
  }
}

TEST_F(InputFieldsTest, FieldShowsTheInitialTextAsReplaceableThenTheEdit) {
  ShortStr text("123");
  // An empty script stops the field at its first key wait: the field as first drawn.
  FakeConsole first;
  UiContext context{first, czechInput, status};
  // Field positions are relative to the window: column 3, row 2 in a window whose corner is at 10,
  // 5 is column 10 + 3 - 1 = 12, row 5 + 2 - 1 = 6 on the screen.
  first.screen().setWindow(10, 5, 40, 8);
  EXPECT_THROW(editLineField(context, 3, 2, 6, text), FakeConsole::ScriptExhausted);
  EXPECT_EQ(first.screen().text(6, 12, 6), "123   ");
  // Brown marks the three characters that typing would replace; the rest of the field's six cells
  // are already grey. After an edit the whole field is grey.
  for (int column = 12; column <= 14; ++column) EXPECT_EQ(first.screen().cell(column, 6).bg, kBrown);
  EXPECT_EQ(first.screen().cell(15, 6).bg, kLightGrey);

  screen().setWindow(10, 5, 40, 8);
  script(console, {kEnd, {'4'}, kLeft, kEnter});
  EXPECT_EQ(editLineField(ui, 3, 2, 6, text), 13);
  EXPECT_EQ(text, "1234");
  EXPECT_EQ(screen().text(6, 12, 6), "1234  ");
  for (int column = 12; column <= 17; ++column) EXPECT_EQ(screen().cell(column, 6).bg, kLightGrey);
  EXPECT_EQ(screen().whereX(), 3 + 3);  // the caret after the Left
  EXPECT_EQ(screen().background(), kCyan);
}

TEST_F(InputFieldsTest, KeysComeThroughTheCzechLayout) {
  czechInput = true;
  // Three presses make two characters: 2 is ě in this layout, and Shift with + is the dead háček,
  // which gives nothing until the s turns it into š.
  script(console, {{'2'}, {'+', 0, shift::kRightShift}, {'s'}, kEnter});
  ShortStr text;
  EXPECT_EQ(editLineField(ui, 1, 1, 5, text), 13);
  EXPECT_EQ(text, "\xD8\xE7");  // ěš
}

TEST_F(InputFieldsTest, LayoutSwitchRestartsFromTheInitialText) {
  script(console, {{'x'}});
  // Alt with left Shift and no key is the switch gesture. Alt has to be let go again in the
  // script, because the switch waits for that before the field goes on.
  console.modifiers(shift::kAlt | shift::kLeftShift);
  console.modifiers(0);
  script(console, {kEnd, {'2'}, kEnter});
  ShortStr text("ab");
  EXPECT_EQ(editLineField(ui, 1, 1, 5, text), 13);
  EXPECT_TRUE(czechInput);
  EXPECT_EQ(text, "ab\xD8");  // the typed x is gone, the 2 came through the Czech layout
}

TEST_F(InputFieldsTest, NumberField) {
  struct Case {
    const char* what;
    std::vector<Key> keys;
    std::uint8_t result;
    std::uint16_t value;
    std::string shown;  // the field's first two cells afterwards
  };
  // Enter on a number outside 1 to 4 does not end the field: 9 is shown as 4, and another key must
  // confirm it. Tab then stores the 4, whereas Esc leaves the old 2 in place although 4 stays on
  // the screen.
  const Case cases[] = {
      {"a value in range", {{'3'}, kEnter}, 13, 3, "3 "},
      {"above the range: shows 4 and asks again", {{'9'}, kEnter, kEsc}, 27, 2, "4 "},
      {"above the range, then accepted", {{'9'}, kEnter, kTab}, 9, 4, "4 "},
      {"not a number: shows 0 and asks again", {{'a'}, {'b'}, {'c'}, kEnter, kEsc}, 27, 2, "0 "},
      {"Esc restores the old value, the typing stays shown", {{'3'}, kEsc}, 27, 2, "3 "},
      {"0 is a number, below the range", {{'0'}, kEnter, kEnter}, 13, 1, "1 "},
  };
  for (const Case& c : cases) {
    FakeConsole keys;
    UiContext context{keys, czechInput, status};
    script(keys, c.keys);
    // The value starts at 2, inside the range and different from both limits, so a kept value
    // cannot be mistaken for a limited one.
    std::uint16_t value = 2;
    EXPECT_EQ(editNumberField(context, 5, 3, 2, value, 1, 4), c.result) << c.what;
    EXPECT_EQ(value, c.value) << c.what;
    EXPECT_EQ(keys.screen().text(3, 5, 2), c.shown) << c.what;
    EXPECT_TRUE(keys.scriptEmpty()) << c.what;
  }
}

}  // namespace
