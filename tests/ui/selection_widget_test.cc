/*
 * Plays scripted keystrokes into the selection widget, a title over an editable field and a list,
 * and checks the key it returns, the name it leaves and the cells it draws. play() queues the
 * whole script on the fixture's console and then runs the widget; the name goes in as the starting
 * value and comes back as the choice. One table covers keys and results, and two further tests
 * compare the screen with columns and rows worked out from the widget's numbers.
 */
#include "ui/selection_widget.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/cp852.h"
#include "platform/key_codes.h"
#include "ui_fixture.h"

namespace {

struct Input {
  bool extended;
  std::uint8_t code;
};
Input ch(std::uint8_t c) { return {false, c}; }
Input ext(std::uint8_t scan) { return {true, scan}; }

std::vector<ShortStr> padded(const std::vector<std::string>& names) {
  std::vector<ShortStr> result;
  for (const std::string& name : names) {
    ShortStr entry(name);
    // List entries are 12 long, as wide as the name field, while the expected results below carry
    // no trailing padding.
    entry.resize(12);
    result.push_back(entry);
  }
  return result;
}

// F00.TVX to F39.TVX.
std::vector<ShortStr> numbered(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "F%02d.TVX", i);
    names.push_back(name);
  }
  return padded(names);
}

// The search cases lean on these names: BETA and BETON part at the fourth letter, BOX leaves them
// at the second, and GAMA is the sole G.
const std::vector<ShortStr> kFew = padded({"ALFA.TVX", "BETA.TVX", "BETON.TVX", "BOX.TVX", "GAMA.TVX"});

class SelectionWidgetTest : public UiTest {
 protected:
  std::uint8_t play(const std::vector<Input>& inputs, const std::vector<ShortStr>& names, ShortStr& name,
                    bool tabEnds = false) {
    // The script must be complete before the widget runs, as the call below returns after a key
    // has ended the widget; running out of keys throws ScriptExhausted.
    for (const Input& input : inputs) {
      if (input.extended) {
        console.extended(input.code);
      } else {
        console.key(input.code);
      }
    }
    SelectionWidget widget{24, 5, 32, 17, "Otevři"_cp852, "/home/x/", tabEnds};
    return runSelectionWidget(ui, widget, names, name);
  }
};

TEST_F(SelectionWidgetTest, KeysAndResults) {
  const std::uint8_t enter = key::kEnter, esc = key::kEsc, tab = key::kTab;
  struct Case {
    std::string_view name;
    std::vector<ShortStr> names;
    std::string_view start;
    // The search keeps its letters until a movement: b, e, t stay on BETA and o reaches BETON. A
    // letter without a match is dropped, so b, x, o looks for "bo" and finds BOX. After b and Down
    // the highlight is on BETON, and g finds GAMA as a new search; "bg" would have found nothing.
    std::vector<Input> inputs;
    // Alt+F4 returns kEsc just as Esc does, while Shift+Tab with tabEnds returns its scan code.
    std::uint8_t result;
    // A page step moves 16 entries and stops at the ends: from F00 to F16, F32, then F39, and from
    // F39 back to F23, F07. On Esc the name stays as it came, even after Home has moved the
    // highlight.
    std::string_view chosen;
    // With false, Tab moves between field and list; with true it ends the widget. The letter typed
    // after a return to the field proves where the input is: in the list x would be a search
    // without a match.
    bool tabEnds = false;
  } cases[] = {
      {"an empty name starts on the first entry", kFew, "", {ch(enter)}, enter, "ALFA.TVX"},
      {"a listed name is kept", kFew, "BOX.TVX     ", {ch(enter)}, enter, "BOX.TVX"},
      {"a name not listed gives way to the first", kFew, "XYZ.TVX", {ch(enter)}, enter, "ALFA.TVX"},
      {"an empty list keeps the name", {}, "*.TVX", {ch(enter)}, enter, "*.TVX"},
      {"a typed name replaces the field", kFew, "", {ch('n'), ch('e'), ch('w'), ch(enter)}, enter, "new"},
      {"Esc leaves the name as it came", kFew, "BOX.TVX", {ch('q'), ch(esc)}, esc, "BOX.TVX"},
      {"Alt+F4 cancels the field", kFew, "", {ext(scan::kAltF4)}, esc, ""},
      {"Down enters the list on the highlight",
       kFew,
       "",
       {ext(scan::kDown), ext(scan::kDown), ch(enter)},
       enter,
       "BETA.TVX"},
      {"Up enters the list on the highlight",
       kFew,
       "BOX.TVX",
       {ext(scan::kUp), ext(scan::kUp), ch(enter)},
       enter,
       "BETON.TVX"},
      {"Down on the last entry goes to the first", kFew, "GAMA.TVX", {ext(scan::kDown), ch(enter)}, enter, "ALFA.TVX"},
      {"Up on the first entry goes back to the field",
       kFew,
       "",
       {ch(tab), ext(scan::kUp), ch('x'), ch(enter)},
       enter,
       "x"},
      {"Down on the last entry goes back to the field",
       kFew,
       "GAMA.TVX",
       {ch(tab), ext(scan::kDown), ch('x'), ch(enter)},
       enter,
       "x"},
      {"Tab and Tab again", kFew, "", {ch(tab), ch(tab), ch('q'), ch(enter)}, enter, "q"},
      {"Shift+Tab and Shift+Tab again",
       kFew,
       "",
       {ext(scan::kShiftTab), ext(scan::kShiftTab), ch('q'), ch(enter)},
       enter,
       "q"},
      {"Esc in the list", kFew, "BOX.TVX", {ch(tab), ext(scan::kHome), ch(esc)}, esc, "BOX.TVX"},
      {"Alt+F4 in the list", kFew, "BOX.TVX", {ch(tab), ext(scan::kHome), ext(scan::kAltF4)}, esc, "BOX.TVX"},
      {"an empty list stays in the field",
       {},
       "",
       {ext(scan::kDown), ch(tab), ext(scan::kUp), ch('x'), ch(enter)},
       enter,
       "x"},
      {"typed letters search incrementally",
       kFew,
       "",
       {ch(tab), ch('b'), ch('e'), ch('t'), ch('o'), ch(enter)},
       enter,
       "BETON.TVX"},
      {"a letter that finds nothing changes nothing",
       kFew,
       "",
       {ch(tab), ch('b'), ch('x'), ch('o'), ch(enter)},
       enter,
       "BOX.TVX"},
      {"a movement starts the search again",
       kFew,
       "",
       {ch(tab), ch('b'), ext(scan::kDown), ch('g'), ch(enter)},
       enter,
       "GAMA.TVX"},
      {"the search ignores case",
       padded({"start", "stop"}),
       "",
       {ch(tab), ch('S'), ch('t'), ch('O'), ch(enter)},
       enter,
       "stop"},
      {"down by 16 and to the end",
       numbered(40),
       "",
       {ch(tab), ext(scan::kPgDn), ext(scan::kRight), ext(scan::kRight), ch(enter)},
       enter,
       "F39.TVX"},
      {"up by 16 and to the start",
       numbered(40),
       "",
       {ch(tab), ext(scan::kEnd), ext(scan::kPgUp), ext(scan::kLeft), ch(enter)},
       enter,
       "F07.TVX"},
      {"past the start", numbered(40), "F07.TVX", {ch(tab), ext(scan::kLeft), ch(enter)}, enter, "F00.TVX"},
      {"Home", numbered(40), "F20.TVX", {ch(tab), ext(scan::kHome), ch(enter)}, enter, "F00.TVX"},
      {"Tab accepts the field", kFew, "", {ch('q'), ch(tab)}, tab, "q", true},
      {"Tab accepts the highlight", kFew, "", {ext(scan::kDown), ext(scan::kDown), ch(tab)}, tab, "BETA.TVX", true},
      {"Shift+Tab accepts the highlight",
       kFew,
       "",
       {ext(scan::kDown), ext(scan::kShiftTab)},
       scan::kShiftTab,
       "ALFA.TVX",
       true},
  };
  for (const Case& c : cases) {
    ShortStr name(c.start);
    EXPECT_EQ(play(c.inputs, c.names, name, c.tabEnds), c.result) << c.name;
    EXPECT_EQ(name, c.chosen) << c.name;
    // The cases share one console, so a widget that ended too early would leave its keys to the
    // next case.
    EXPECT_TRUE(console.scriptEmpty()) << c.name;
  }
}

TEST_F(SelectionWidgetTest, DrawsTheTitleTheFieldAndTheScrolledList) {
  // Dots as a backdrop show which cells the widget leaves alone.
  for (int row = 1; row <= 24; ++row) {
    screen().gotoXY(1, row);
    screen().write(std::string(80, '.'));
  }
  ShortStr name;
  // The script ends with the widget waiting in the list on the last entry.
  EXPECT_THROW(play({ch(key::kTab), ext(scan::kEnd)}, numbered(40), name), FakeConsole::ScriptExhausted);
  EXPECT_EQ(screen().text(3, 24, 33), std::string(33, '.'));
  // Width 32 covers 33 columns, 24 to 56: 7 for the title with its blank and 26 blanks after it.
  EXPECT_EQ(screen().text(4, 23, 35), "." + std::string(" Otevři"_cp852) + std::string(26, ' ') + ".");
  EXPECT_EQ(screen().cell(24, 4).bg, kBlue);
  EXPECT_EQ(screen().cell(56, 4).bg, kBlue);
  // A blank, the label, the field showing the highlighted name.
  EXPECT_EQ(screen().text(5, 23, 35), ". /home/x/F39.TVX     " + std::string(12, ' ') + ".");
  EXPECT_EQ(screen().cell(32, 5).bg, kCyan);
  // The label's 8 characters take columns 25 to 32, so the 12-column field runs from 33 to 44.
  for (int column = 33; column <= 44; ++column) EXPECT_EQ(screen().cell(column, 5).bg, kLightGrey) << column;
  EXPECT_EQ(screen().cell(45, 5).bg, kCyan);
  // Rows 6 to 22 show F23 to F39, the last one highlighted.
  for (int i = 0; i < 17; ++i) {
    char entry[32];
    // With 40 entries and 17 rows the first one shown is 40 - 17 = 23.
    std::snprintf(entry, sizeof entry, " F%02d.TVX     ", 23 + i);
    EXPECT_EQ(screen().text(6 + i, 24, 33), std::string(entry) + std::string(20, ' ')) << i;
    EXPECT_EQ(screen().cell(25, 6 + i).bg, i == 16 ? kBrown : kCyan) << i;
    EXPECT_EQ(screen().cell(37, 6 + i).bg, kCyan) << i;
    EXPECT_EQ(screen().cell(24, 6 + i).fg, kWhite) << i;
  }
  EXPECT_EQ(screen().text(23, 24, 33), std::string(33, '.'));
  EXPECT_EQ(screen().cursorColumn(), 25);
  EXPECT_EQ(screen().cursorRow(), 22);
}

TEST_F(SelectionWidgetTest, SmallWindowWithoutLabelAndFieldColumn) {
  // The help file's label chooser: 13 wide, 8 rows, no label.
  console.key(key::kEnter);
  SelectionWidget widget{10, 3, 13, 8, "Návěští"_cp852, "", true};
  ShortStr name("beta");
  EXPECT_EQ(runSelectionWidget(ui, widget, padded({"alfa", "beta"}), name), key::kEnter);
  EXPECT_EQ(name, "beta");
  // One blank at column 10 and no label, so the field starts at 10 + 1.
  EXPECT_EQ(selectionFieldColumn(widget), 11);
  EXPECT_EQ(screen().text(3, 10, 14), " beta         ");
  EXPECT_EQ(screen().cell(11, 3).bg, kBrown);  // the name as it came, replaceable
  EXPECT_EQ(screen().cell(15, 3).bg, kLightGrey);
  EXPECT_EQ(screen().text(5, 10, 14), " beta         ");
  EXPECT_EQ(screen().cell(10, 5).bg, kBrown);
  EXPECT_EQ(screen().cell(10, 4).bg, kCyan);
  // The last of the 8 list rows, 3 + 8, is painted although the two entries fill just rows 4 and
  // 5.
  EXPECT_EQ(screen().cell(10, 11).bg, kCyan);
  EXPECT_EQ(screen().window(), WindowRect{});
}

}  // namespace
