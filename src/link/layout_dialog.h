// The dialog "Uspořádání načtených dat" before a data reception: bytes per
// item, items in the first row and in the other rows, and the request
// number ("N" for none), each edited in place in the configuration.
//
// Enter in any field starts the reception; Esc in any field ends the dialog,
// keeping what the fields before it accepted; Tab and Down go to the next
// field, Up and Shift+Tab to the one before, round from the last to the first
// and back. The caller has drawn the text under the dialog.
#pragma once

#include <string_view>

#include "config/config.h"
#include "platform/short_str.h"
#include "ui/ui_context.h"

// The request field as typed, made a setting: "N" for a text beginning with
// "n" or "N", otherwise the number it begins with ("12x" is "12", "abc" "0").
ShortStr requestFieldFrom(std::string_view typed);

// True when the reception is to start (Enter), false after Esc.
bool editDataLayout(UiContext& ui, Config& config);
