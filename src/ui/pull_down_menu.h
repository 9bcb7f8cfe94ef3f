// The pull-down menu: the menus of the menu bar and those of the help file.
//
// A menu comes as two comma-separated texts: the item labels and, in the same
// order, their descriptions for the status line. A comma at the very end adds
// no item; labels are cut to 16 characters, descriptions to 40, and an item
// without a description has an empty one. An item's hot letter is the first
// character of its label whose unaccented form is a digit, one of ":;<=>?@"
// or a capital letter, so the capitals in "nAjdi" and "ulož jAko" are hot
// letters and "Čeština" has the hot letter C; a label without such a
// character has none.
//
// The menu is a cyan box whose top left corner is the given column and row:
// each item on its own row, a blank and the label padded to the longest one,
// white, the highlighted item on brown with the cursor on it, and its
// description on the status line. A menu too long or too wide for the screen
// keeps to it: the items that would reach the status line are left out, and
// the box moves left from the screen's right edge.
//
// The highlighted item is the caller's `selection`, which lives from call to
// call so that a menu opened again shows the item last highlighted; it
// starts on the last item when it lies beyond it. Keys are read without the
// Czech layout; nothing else is kept between calls. The box stays on the
// screen when the menu returns; the full screen is then the current window.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/ui_context.h"

// What pullDownMenu returns other than a hot letter.
namespace menu_result {
inline constexpr std::uint8_t kClosed = 0;  // Esc, F10, Alt alone, or an item without a hot letter
inline constexpr std::uint8_t kLeft = 1;    // go to the menu on the left
inline constexpr std::uint8_t kRight = 2;   // go to the menu on the right
}  // namespace menu_result

// The hot letter of a label, or 0 when it has none.
std::uint8_t hotLetter(std::string_view label);

// Shows the menu and returns the hot letter of the chosen item, or one of
// menu_result. Enter chooses the highlighted item; a typed hot letter (in
// either case) chooses the first item that has it, after showing it
// highlighted. Up, Down, Home and End move the highlight (Up on the first
// item goes to the last, Down on the last to the first). Left and Shift+Tab
// give kLeft, Right and Tab kRight, and these set `selection` to 0 for the
// neighbour. Esc, F10, and Alt pressed and released alone close the menu
// (after an Alt held when the menu opened has been released). Other keys are
// ignored. An empty menu returns kClosed at once.
std::uint8_t pullDownMenu(UiContext& ui, int column, int row, std::string_view items, std::string_view descriptions,
                          std::uint8_t& selection);
