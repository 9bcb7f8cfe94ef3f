// The watch window "Proměnné" of the stepping mode: the program's variables
// (at most 16, in the order of the module's value block) with the values the
// module reported at its last stop, each row in a display format of its own.
//
// The formats are the letters of the settings' step types, letter k for row
// k: "a" decimal, "b" the two bytes in binary ("%01000001 01000010"), "c"
// four hexadecimal digits ("$4142"), "d" the two bytes as characters in
// double quotes. Any other letter shows as "a" and is made "a" when the row
// is drawn. Right and Left cycle the selected row's format a -> b -> c -> d
// -> a and back; Up and Down move the selection round the rows.
//
// The window stands in columns 50-78, rows 4-23 under its title row: names
// right-aligned to body column 10 with "=" in column 11, values from column
// 12. The window borrows the toolkit and the step types, which must outlive
// it.
#pragma once

#include <cstdint>
#include <vector>

#include "link/packets.h"
#include "platform/short_str.h"
#include "ui/ui_context.h"

inline constexpr std::size_t kWatchRows = 16;

// `value` as format `letter` shows it (unchanged bytes; a letter other than
// "a" to "d" shows as "a").
ShortStr watchText(std::uint16_t value, char letter);

class WatchWindow {
 public:
  // `names`: the variables' names up to the first unnamed one (the first 16
  // are shown). REQUIRES: stepTypes holds 16 letters.
  WatchWindow(UiContext& ui, std::vector<ShortStr> names, ShortStr& stepTypes);

  // Opens the window (which clears it) and writes the names.
  void drawNames();
  // The value of each row, entry r - 1 for row r, over what stands there.
  void drawValues(const ModuleValues& values);
  // The cursor to the value of the selected row.
  void placeCursor();

  void selectPrevious();
  void selectNext();
  // The selected row's format one letter on or back; the window is drawn
  // again with the values.
  void nextFormat(const ModuleValues& values);
  void previousFormat(const ModuleValues& values);

  std::size_t count() const { return names_.size(); }
  std::size_t selectedRow() const { return row_; }  // 1 to count(), 1 when empty

 private:
  // The selected row's letter, made one of "a" to "d".
  char& letterOf(std::size_t row);

  UiContext& ui_;
  std::vector<ShortStr> names_;
  ShortStr& stepTypes_;
  std::size_t row_ = 1;
};
