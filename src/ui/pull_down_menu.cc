/*
 * Runs a vertical menu until a key ends it. The two comma-separated texts are first turned into a
 * Menu whose place and width then stay fixed; each pass of the key loop redraws its rows and the
 * status line, waits, and reads one key. Movement keys change the caller's selection in place, so
 * the next redraw shows it, while keys that end the menu set the value to return. The codes in
 * menu_result lie below '0', the lowest hot letter, so one byte can carry either.
 */
#include "ui/pull_down_menu.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/key_codes.h"
#include "platform/short_str.h"
#include "platform/text.h"
#include "ui/keyboard.h"
#include "ui/text_output.h"
#include "ui/windows.h"

namespace {

constexpr std::size_t kLabelLimit = 16;
constexpr std::size_t kDescriptionLimit = 40;
// The box stays above the status line.
constexpr int kLastMenuRow = Screen::kRows - 1;

// The comma-separated parts of `text`, each cut to `limit`; a comma at the
// very end adds no part.
std::vector<ShortStr> splitAtCommas(std::string_view text, std::size_t limit) {
  // An empty part between two commas is kept, so "a,,b" gives three parts and items stay aligned
  // with their descriptions.
  std::vector<ShortStr> parts;
  while (!text.empty()) {
    // Without a comma find gives npos, which is brought down to the text's size so that the whole
    // rest becomes the last part.
    const std::size_t comma = std::min(text.find(','), text.size());
    parts.emplace_back(text.substr(0, std::min(comma, limit)));
    // After the last part comma + 1 is one more than the size, and remove_prefix must not be given
    // more than is left.
    text.remove_prefix(std::min(comma + 1, text.size()));
  }
  return parts;
}

// The three lists have one entry per shown item, so a single index serves them all.
struct Menu {
  std::vector<ShortStr> labels;  // padded to the same width
  std::vector<ShortStr> descriptions;
  std::vector<std::uint8_t> hotLetters;
  int left = 1;
  int top = 1;
  int width = 0;  // of the labels
};

Menu layOut(int column, int row, std::string_view items, std::string_view descriptions) {
  Menu menu;
  menu.labels = splitAtCommas(items, kLabelLimit);
  const int top = std::clamp(row, 1, kLastMenuRow);
  // Both top and kLastMenuRow can hold an item, hence the + 1. The cut comes before the hot
  // letters are collected, so an item that is left out cannot be chosen by its letter.
  menu.labels.resize(std::min<std::size_t>(menu.labels.size(), static_cast<std::size_t>(kLastMenuRow - top + 1)));
  menu.descriptions = splitAtCommas(descriptions, kDescriptionLimit);
  menu.descriptions.resize(menu.labels.size());
  for (const ShortStr& label : menu.labels) {
    menu.width = std::max(menu.width, static_cast<int>(label.size()));
    menu.hotLetters.push_back(hotLetter(label.view()));
  }
  // This needs its own pass, because the width is final only after the loop above has measured
  // every label.
  for (ShortStr& label : menu.labels) label.resize(static_cast<std::size_t>(menu.width), ' ');
  // The box is a blank, the labels and a blank wide.
  menu.left = std::clamp(column, 1, Screen::kColumns - (menu.width + 1));
  menu.top = top;
  return menu;
}

// Needs a selection below the number of labels. The status line is placed in full-screen
// coordinates, so the box becomes the window only afterwards; it stays current, with the cursor on
// the highlighted item.
void show(UiContext& ui, const Menu& menu, std::size_t selection) {
  Screen& screen = ui.screen();
  fullScreenWindow(ui);
  showStatusLine(ui, menu.descriptions[selection].view());
  const int rows = static_cast<int>(menu.labels.size());
  screen.setWindow(menu.left, menu.top, menu.left + menu.width + 1, menu.top + rows - 1);
  screen.setForeground(kWhite);
  for (std::size_t i = 0; i < menu.labels.size(); ++i) {
    screen.gotoXY(1, static_cast<int>(i) + 1);
    screen.setBackground(i == selection ? kBrown : kCyan);
    writeText(ui, ShortStr(" ").append(menu.labels[i].view()).view());
  }
  screen.setBackground(kCyan);
  screen.gotoXY(2, static_cast<int>(selection) + 1);
}

}  // namespace

std::uint8_t hotLetter(std::string_view label) {
  for (char ch : label) {
    const std::uint8_t plain = foldAccent(static_cast<std::uint8_t>(ch));
    if (plain >= '0' && plain <= 'Z') return plain;
  }
  return 0;
}

std::uint8_t pullDownMenu(UiContext& ui, int column, int row, std::string_view items, std::string_view descriptions,
                          std::uint8_t& selection) {
  const Menu menu = layOut(column, row, items, descriptions);
  // Must precede the computation of last, where 0 - 1 would wrap; the screen and selection are
  // still untouched here.
  if (menu.labels.empty()) return menu_result::kClosed;
  const auto last = static_cast<std::uint8_t>(menu.labels.size() - 1);
  Screen& screen = ui.screen();
  screen.setWindow(menu.left, menu.top, menu.left + menu.width + 1, menu.top + last);
  screen.setBackground(kCyan);
  screen.clearWindow();
  selection = std::min(selection, last);

  Console& console = ui.console;
  // Set by a typed hot letter: the loop then goes round once more to show the new highlight and
  // leaves before waiting for a key.
  bool chosen = false;
  for (;;) {
    show(ui, menu, selection);
    if (chosen) break;
    waitAltReleased(ui);
    if (waitForKeyOrGesture(ui, false) == KeyWait::kAltAlone) {
      fullScreenWindow(ui);
      return menu_result::kClosed;
    }
    const std::uint8_t code = upperAscii(console.readKey());
    const std::uint8_t extended = code == 0 ? console.readKey() : 0;
    std::optional<std::uint8_t> result;
    switch (code) {
      case 0:
        switch (extended) {
          case scan::kUp:
            selection = selection == 0 ? last : selection - 1;
            break;
          case scan::kDown:
            selection = selection == last ? 0 : selection + 1;
            break;
          case scan::kHome:
            selection = 0;
            break;
          case scan::kEnd:
            selection = last;
            break;
          case scan::kLeft:
          case scan::kShiftTab:
            result = menu_result::kLeft;
            break;
          case scan::kRight:
            result = menu_result::kRight;
            break;
          case scan::kF10:
            result = menu_result::kClosed;
            break;
          default:
            break;
        }
        break;
      case key::kEnter:
        result = menu.hotLetters[selection];
        break;
      case key::kTab:
        result = menu_result::kRight;
        break;
      case key::kEsc:
        result = menu_result::kClosed;
        break;
      default:
        // Code 0 is handled above, so an item without a hot letter, stored as 0, cannot be matched
        // here.
        if (auto hot = std::find(menu.hotLetters.begin(), menu.hotLetters.end(), code); hot != menu.hotLetters.end()) {
          selection = static_cast<std::uint8_t>(hot - menu.hotLetters.begin());
          chosen = true;
        }
        break;
    }
    if (result == menu_result::kLeft || result == menu_result::kRight) selection = 0;
    // Tests whether a result was set, not its value: kClosed is 0 and must end the menu too.
    if (result) {
      fullScreenWindow(ui);
      return *result;
    }
  }
  fullScreenWindow(ui);
  return menu.hotLetters[selection];
}
