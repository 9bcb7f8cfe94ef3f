// The one-line text field and the number field of every dialog.
//
// A field stands at a window-relative column and row of the current window.
// The initial text is shown on brown, marking it as replaceable: the first
// typed character replaces it, while a movement key first keeps it for
// editing. Keys are read with the Czech layout (readKeyTranslated); Alt with
// left Shift switches the layout and starts the edit again from the initial
// text. Both fields return the key that ended them: 13 Enter, 9 Tab,
// 27 Esc (also for Alt+F4), 15 Shift+Tab, 72 Up and 80 Down; the last three
// are scan codes returned as plain numbers. On return the background colour
// is cyan. Nothing is kept between calls.
#pragma once

#include <cstdint>

#include "platform/key_codes.h"
#include "platform/short_str.h"
#include "ui/ui_context.h"

// The keys that end a field.
namespace field_key {
inline constexpr std::uint8_t kTab = key::kTab;
inline constexpr std::uint8_t kEnter = key::kEnter;
inline constexpr std::uint8_t kShiftTab = scan::kShiftTab;
inline constexpr std::uint8_t kEsc = key::kEsc;
inline constexpr std::uint8_t kUp = scan::kUp;
inline constexpr std::uint8_t kDown = scan::kDown;
}  // namespace field_key

// Edits `text` in a field of `width` characters (1 to 255) at (x, y). Enter,
// Tab, Shift+Tab, Up and Down store the edited text; Esc and Alt+F4 keep the
// text as it came (cut to the width). Either way trailing blanks are then
// removed, down to one character.
std::uint8_t editLineField(UiContext& ui, int x, int y, int width, ShortStr& text);

// Edits `value` as decimal text. A text that is not a number, or a number
// outside min..max, is shown corrected (0, or the nearest limit) and edited
// again; Esc restores the value as it came. On success the value is written
// at (x, y).
std::uint8_t editNumberField(UiContext& ui, int x, int y, int width, std::uint16_t& value, std::uint16_t min,
                             std::uint16_t max);
