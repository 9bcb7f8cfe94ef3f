// The one text writer of the program and its two variants.
//
// Every text that may carry accents or TABs reaches the screen through
// writeText: with the Czech mode off the accented letters are folded to plain
// ones, then each TAB becomes the blanks up to the next multiple of the
// current tab width. The text goes to the console's screen at its cursor in
// the current colours and window. Nothing is kept between calls.
#pragma once

#include <string_view>

#include "ui/ui_context.h"

// At the cursor, without a line end.
void writeText(UiContext& ui, std::string_view text);
// writeText, then column 1 of the next row (scrolling at the window's last row).
void writeTextLine(UiContext& ui, std::string_view text);
// Drops every highlight mark (251) of help texts, then writeText.
void writeTextNoMarks(UiContext& ui, std::string_view text);
