// The selection widget: a name field above a scrolling list of names, used
// by the file chooser and by the help file's label chooser.
//
// The widget is a titled window: the title row (blue, only when the title is
// not empty) stands in row `row - 1`; below it a cyan window covers columns
// `column` to `column + width` and rows `row` to `row + visibleRows`. Its
// first row holds a blank, `label` and the 12-character name field on light
// grey; the rows below list the names, each after one blank, the highlighted
// one on brown.
//
// It starts in name mode, the field holding the name passed in when it is
// listed (that entry highlighted), otherwise the first listed name, or the
// name passed in when the list is empty. The field is edited with
// editLineField. Up or Down go to list mode keeping the highlight, except
// that Down on the last entry highlights the first; Tab and Shift+Tab go to
// list mode too; with an empty list these keys do nothing.
//
// In list mode the field shows the highlighted name. Up and Down move by one
// (leaving the list at either end goes back to name mode), PgUp and Left by
// 16 up, PgDn and Right by 16 down (stopping at the first and last entry),
// Home and End to the ends; Tab and Shift+Tab go back to name mode. A typed
// character searches incrementally: the first n characters of the
// highlighted name (n counting the characters typed since the last
// movement) and the new one form a prefix, and the first entry starting with
// it, compared without regard to case or accents, is highlighted; when none
// does, nothing changes. The list scrolls to keep the highlight visible.
//
// Enter accepts the field or the highlighted name; Esc and Alt+F4 cancel.
// With `tabEnds` set, Tab and Shift+Tab accept as Enter does instead of
// switching modes. Keys are read with the current layout; Alt with left
// Shift switches it and redraws the widget. The widget stays on the screen
// when it returns; the full screen is then the current window. Nothing is
// kept between calls.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/short_str.h"
#include "ui/ui_context.h"

struct SelectionWidget {
  std::uint8_t column = 0, row = 0;  // top left of the list window; the title row stands above it
  std::uint8_t width = 0;            // the window covers columns column to column + width
  std::uint8_t visibleRows = 0;      // list rows shown below the name row
  std::string_view title;            // the titled window's title
  std::string_view label;            // text before the name field in the first row
  bool tabEnds = false;              // Tab and Shift+Tab accept instead of switching modes
};

// The width of the name field.
inline constexpr int kSelectionFieldWidth = 12;

// The full-screen column where the name field starts.
int selectionFieldColumn(const SelectionWidget& widget);

// Runs the widget over `names` (each shown after one blank) with `name` in
// the name field. Returns the key that ended it: 13 Enter, 27 Esc (also for
// Alt+F4), and with `tabEnds` 9 Tab or 15 Shift+Tab. On every key but Esc
// `name` becomes the accepted name (the field's text or the highlighted
// entry), trailing blanks removed; on Esc it is unchanged.
// REQUIRES: the window and its title row lie on the screen above row 25, and
// 1 + label size + 12 <= width + 1.
std::uint8_t runSelectionWidget(UiContext& ui, const SelectionWidget& widget, const std::vector<ShortStr>& names,
                                ShortStr& name);
