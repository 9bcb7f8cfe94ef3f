/*
 * Draws a table of 16-bit values, one per row, and lets the user move between rows and change how
 * each is shown. The display letters live in a string the caller owns, so a format change here
 * edits that string. A format change redraws names before values, because opening the window
 * clears it.
 */
#include "link/watch_window.h"

#include <cassert>

#include "platform/cp852.h"
#include "platform/text.h"
#include "ui/text_output.h"
#include "ui/windows.h"

namespace {

constexpr int kNameEnd = 10;  // the last body column of a name
constexpr int kValueColumn = 12;

bool isFormat(char letter) { return letter >= 'a' && letter <= 'd'; }

// The character a byte stands for, except the four bytes that would move the
// cursor instead of showing.
char shownCharacter(std::uint8_t byte) {
  return byte == 7 || byte == 8 || byte == 10 || byte == 13 ? ' ' : static_cast<char>(byte);
}

}  // namespace

ShortStr watchText(std::uint16_t value, char letter) {
  switch (letter) {
    case 'b': {
      ShortStr text = "%";
      for (int bit = 15; bit >= 0; --bit) {
        text += static_cast<char>('0' + ((value >> bit) & 1));
        if (bit == 8) text += ' ';
      }
      return text;
    }
    case 'c': {
      ShortStr digits(4, '0');
      for (int i = 3; i >= 0; --i) digits[static_cast<std::size_t>(i)] = hexDigit(value);
      return ShortStr("$") + digits.view();
    }
    case 'd': {
      ShortStr text = "\"";
      // The high byte comes first, so 0x410A shows as A and a blank: byte 10 would move the
      // cursor.
      text += shownCharacter(static_cast<std::uint8_t>(value >> 8));
      text += shownCharacter(static_cast<std::uint8_t>(value & 0xFF));
      text += '"';
      return text;
    }
    default:
      return wordToText(value);
  }
}

WatchWindow::WatchWindow(UiContext& ui, std::vector<ShortStr> names, ShortStr& stepTypes)
    : ui_(ui), names_(std::move(names)), stepTypes_(stepTypes) {
  assert(stepTypes_.size() == kWatchRows);
  // Each row indexes stepTypes_, so names beyond its 16 letters are dropped here.
  if (names_.size() > kWatchRows) names_.resize(kWatchRows);
}

void WatchWindow::drawNames() {
  openTitledWindow(ui_, 50, 3, 78, 23, "Proměnné"_cp852);
  Screen& screen = ui_.screen();
  for (std::size_t k = 0; k < names_.size(); ++k) {
    const ShortStr& name = names_[k];
    // A name of 3 letters gets 6 blanks from column 2 and ends in column 10; one longer than 9
    // gets none and pushes its "=" to the right.
    const int blanks = kNameEnd - 1 - static_cast<int>(name.size());
    screen.gotoXY(2, static_cast<int>(k + 1));
    writeText(ui_, ShortStr(static_cast<std::size_t>(blanks > 0 ? blanks : 0), ' ') + name.view() + "=");
  }
}

void WatchWindow::drawValues(const ModuleValues& values) {
  Screen& screen = ui_.screen();
  for (std::size_t row = 1; row <= names_.size(); ++row) {
    screen.gotoXY(kValueColumn, static_cast<int>(row));
    screen.write(watchText(values[row - 1], letterOf(row)));
  }
}

void WatchWindow::placeCursor() { ui_.screen().gotoXY(kValueColumn, static_cast<int>(row_)); }

// From row 1 this wraps to the last row; with no names the maximum keeps row_ at 1, so letterOf
// never indexes below 0.
void WatchWindow::selectPrevious() { row_ = row_ > 1 ? row_ - 1 : std::max<std::size_t>(names_.size(), 1); }

void WatchWindow::selectNext() { row_ = row_ < names_.size() ? row_ + 1 : 1; }

void WatchWindow::nextFormat(const ModuleValues& values) {
  char& letter = letterOf(row_);
  letter = letter == 'd' ? 'a' : static_cast<char>(letter + 1);
  drawNames();
  drawValues(values);
}

void WatchWindow::previousFormat(const ModuleValues& values) {
  char& letter = letterOf(row_);
  letter = letter == 'a' ? 'd' : static_cast<char>(letter - 1);
  drawNames();
  drawValues(values);
}

char& WatchWindow::letterOf(std::size_t row) {
  char& letter = stepTypes_[row - 1];
  // The repair is stored, not just returned, so nextFormat and previousFormat step from a valid
  // letter.
  if (!isFormat(letter)) letter = 'a';
  return letter;
}
