/*
 * Lets the user pick a name by editing a field or by moving through a list. One Selection object
 * lives for one call: run finds the starting entry, draws everything and hands over to nameMode,
 * which calls listMode when a key leaves the field and resumes when listMode returns true. Both
 * modes share field_, the text that will be accepted, and highlight_, so each continues where the
 * other stopped. The caller's name is written once, at the end, and not after Esc.
 */
#include "ui/selection_widget.h"

#include <algorithm>
#include <cstddef>

#include "platform/key_codes.h"
#include "platform/text.h"
#include "ui/input_fields.h"
#include "ui/keyboard.h"
#include "ui/text_output.h"
#include "ui/windows.h"

namespace {

// A fixed step, independent of how many rows the widget shows.
constexpr std::size_t kPageStep = 16;

ShortStr trimmed(ShortStr text) {
  while (!text.empty() && text.back() == ' ') text.erase(text.size() - 1);
  return text;
}

// Whether `entry` starts with `prefix`, both compared as capitals without accents.
bool startsWith(const ShortStr& entry, const ShortStr& prefix) {
  // Keeps the loop from reading past the end of a shorter entry.
  if (entry.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (upperNoAccent(entry.byte(i)) != upperNoAccent(prefix.byte(i))) return false;
  }
  return true;
}

// Keeps references to the widget description and the names, so both must outlive it. With a
// non-empty list highlight_ stays a valid index, which the drawing and the search rely on.
class Selection {
 public:
  Selection(UiContext& ui, const SelectionWidget& widget, const std::vector<ShortStr>& names)
      : ui_(ui), widget_(widget), names_(names) {}

  std::uint8_t run(ShortStr& name) {
    field_ = name;
    // Trailing blanks are ignored on both sides, so names padded to a fixed width still match.
    const ShortStr wanted = trimmed(name);
    const auto listed =
        std::find_if(names_.begin(), names_.end(), [&](const ShortStr& n) { return trimmed(n) == wanted; });
    if (listed != names_.end()) {
      highlight_ = static_cast<std::size_t>(listed - names_.begin());
    } else if (!names_.empty()) {
      // highlight_ is still 0 here, so the field and the highlight agree on the first entry.
      field_ = names_.front();
    }
    field_ = trimmed(field_);
    drawAll();
    const std::uint8_t key = nameMode();
    if (key != key::kEsc) name = field_;
    ui_.screen().fullScreenWindow();
    return key;
  }

 private:
  bool tabEnds(std::uint8_t key) const {
    return widget_.tabEnds && (key == field_key::kTab || key == field_key::kShiftTab);
  }

  std::uint8_t nameMode() {
    for (;;) {
      enterWindow();
      const std::uint8_t key = editLineField(ui_, fieldX(), 1, kSelectionFieldWidth, field_);
      if (key == field_key::kEnter || key == field_key::kEsc || tabEnds(key)) return key;
      // Guards listMode, which computes size - 1 and indexes the names without checking for an
      // empty list.
      if (names_.empty()) continue;
      // Leaving the list with Down keeps the last entry highlighted, so the next Down starts again
      // from the top.
      if (key == field_key::kDown && highlight_ + 1 == names_.size()) highlight_ = 0;
      std::uint8_t listKey = 0;
      if (!listMode(listKey)) return listKey;
    }
  }

  // Returns true when the user goes back to name mode, false with `result`
  // set when the widget ends.
  bool listMode(std::uint8_t& result) {
    // How many leading characters of the highlighted name the search has matched; an extended key
    // sets it back to 0.
    std::size_t typed = 0;
    const std::size_t last = names_.size() - 1;
    for (;;) {
      // Done before each key is read, so Enter, or a return to name mode, finds the highlighted
      // name already in the field.
      field_ = trimmed(names_[highlight_]);
      drawList();
      drawField();
      Screen& screen = ui_.screen();
      // Must follow drawList, which may change top_. Row 1 is the name field, hence the + 2: entry
      // 7 with top_ 3 is in row 6.
      screen.gotoXY(2, static_cast<int>(highlight_ - top_) + 2);
      const std::uint8_t key = readKeyTranslated(ui_);
      if (key == 0) {
        const std::uint8_t scanCode = ui_.console.readKey();
        typed = 0;
        switch (scanCode) {
          case scan::kUp:
            if (highlight_ == 0) return true;
            --highlight_;
            break;
          case scan::kDown:
            if (highlight_ == last) return true;
            ++highlight_;
            break;
          case scan::kPgUp:
          case scan::kLeft:
            // The comparison avoids unsigned wrap-around: 20 goes to 4, 10 goes to 0.
            highlight_ = highlight_ > kPageStep ? highlight_ - kPageStep : 0;
            break;
          case scan::kPgDn:
          case scan::kRight:
            highlight_ = std::min(highlight_ + kPageStep, last);
            break;
          case scan::kHome:
            highlight_ = 0;
            break;
          case scan::kEnd:
            highlight_ = last;
            break;
          case scan::kShiftTab:
            if (!widget_.tabEnds) return true;
            result = field_key::kShiftTab;
            return false;
          case scan::kAltF4:
            result = field_key::kEsc;
            return false;
          default:
            break;
        }
        continue;
      }
      switch (key) {
        case key::kEnter:
        case key::kEsc:
          result = key;
          return false;
        case key::kTab:
          if (!widget_.tabEnds) return true;
          result = key;
          return false;
        case kLayoutToggleKey:
          toggleCzech(ui_);
          // writeText folds accents depending on the Czech mode, so the label, title and names
          // have to be written again.
          drawAll();
          continue;
        default:
          break;
      }
      if (key < ' ') continue;
      // With ALFA and ARENA, "a" finds ALFA and "r" then makes the prefix "AR" and finds ARENA. A
      // following "x" matches nothing, so the highlight and typed both stay and the next character
      // is tried after "AR" again.
      ShortStr prefix = names_[highlight_].substr(0, typed);
      prefix += static_cast<char>(upperNoAccent(key));
      const auto found =
          std::find_if(names_.begin(), names_.end(), [&](const ShortStr& n) { return startsWith(n, prefix); });
      if (found != names_.end()) {
        highlight_ = static_cast<std::size_t>(found - names_.begin());
        ++typed;
      }
    }
  }

  int fieldX() const { return static_cast<int>(widget_.label.size()) + 2; }

  void enterWindow() {
    ui_.screen().setWindow(widget_.column, widget_.row, widget_.column + widget_.width,
                           widget_.row + widget_.visibleRows);
    ui_.screen().setForeground(kWhite);
  }

  void drawAll() {
    openTitledWindow(ui_, widget_.column, widget_.row - 1, widget_.column + widget_.width,
                     widget_.row + widget_.visibleRows, widget_.title);
    enterWindow();
    Screen& screen = ui_.screen();
    screen.setBackground(kCyan);
    // openTitledWindow leaves this area green, so it is cleared again in cyan.
    screen.clearWindow();
    screen.gotoXY(2, 1);
    writeText(ui_, widget_.label);
    drawField();
    drawList();
  }

  void drawField() {
    enterWindow();
    Screen& screen = ui_.screen();
    screen.gotoXY(fieldX(), 1);
    screen.setBackground(kLightGrey);
    ShortStr shown = field_;
    shown.resize(kSelectionFieldWidth);
    screen.write(shown);
    screen.setBackground(kCyan);
  }

  void drawList() {
    const std::size_t rows = widget_.visibleRows;
    if (highlight_ < top_) top_ = highlight_;
    // Scrolls just far enough: with 5 rows and highlight 7, top_ becomes 3. With 0 rows the
    // formula would put top_ beyond the highlight, hence the first test.
    if (rows > 0 && highlight_ >= top_ + rows) top_ = highlight_ - rows + 1;
    enterWindow();
    Screen& screen = ui_.screen();
    for (std::size_t i = 0; i < rows && top_ + i < names_.size(); ++i) {
      const std::size_t entry = top_ + i;
      screen.gotoXY(1, static_cast<int>(i) + 2);
      screen.setBackground(entry == highlight_ ? kBrown : kCyan);
      writeText(ui_, ShortStr(" ").append(names_[entry].view().substr(0, widget_.width)).view());
    }
    screen.setBackground(kCyan);
  }

  UiContext& ui_;
  const SelectionWidget& widget_;
  const std::vector<ShortStr>& names_;
  ShortStr field_;
  std::size_t highlight_ = 0;
  std::size_t top_ = 0;
};

}  // namespace

// The full-screen counterpart of fieldX: window column n is screen column + n - 1, so column 10
// and a 6-character label give 17.
int selectionFieldColumn(const SelectionWidget& widget) {
  return widget.column + static_cast<int>(widget.label.size()) + 1;
}

std::uint8_t runSelectionWidget(UiContext& ui, const SelectionWidget& widget, const std::vector<ShortStr>& names,
                                ShortStr& name) {
  return Selection(ui, widget, names).run(name);
}
