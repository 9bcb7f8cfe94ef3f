// Windows, frames, the status line and the message box.
//
// Each operation leaves behind the window and the colours it names and
// nothing else; a caller that wants the full screen afterwards calls
// fullScreenWindow. Positions are full-screen columns 1-80 and rows 1-25.
// The status line is row 25: the hints and menu descriptions go there with
// showStatusLine, messages with showErrorLine, which also tells the editor's
// main loop (through the bound status-message flag) to leave the message
// standing until the next key.
#pragma once

#include <string_view>

#include "ui/ui_context.h"

// Columns 1-80, rows 1-25 become the current window.
void fullScreenWindow(UiContext& ui);

// Columns 1-80, rows 1-23 in cyan on cyan with the cursor at their (1,1), so
// that during long work the cursor does not stand in the text. The window and
// colours stay set.
void parkCursor(UiContext& ui);

// White on cyan from column 2 of row 25, exactly 77 characters. The text "1"
// stands for the line number and the editing hints, "2" for the line number
// and the clipboard hints of a selection.
// REQUIRES: the current window is the full screen.
void showStatusLine(UiContext& ui, std::string_view text);

// The text white on red from column 2 of row 25, then cyan blanks up to
// column 73; sets the status-message flag. A text longer than 78 characters
// is cut there: a character in the screen's last cell would scroll the whole
// screen up.
// REQUIRES: the current window is the full screen.
void showErrorLine(UiContext& ui, std::string_view text);

// White on magenta in columns 28-52, rows 10-12, the text on the middle row;
// the text colour is then black. The box stays the current window.
void showMessageBox(UiContext& ui, std::string_view text);

// A double-line frame one cell outside columns x1-x2, rows y1-y2, in the
// current colours, with the title (unchanged bytes) in its top row. A title
// longer than x2 - x1 - 3 characters is cut to that length. The current
// window is the same afterwards, its cursor at (1,1).
// REQUIRES: y2 + 1 < 25 (the bottom-right cell of the screen cannot be
// written without scrolling it).
void drawDoubleFrame(UiContext& ui, int x1, int y1, int x2, int y2, std::string_view title);

// A black frame on light grey around columns x1-x2, rows y1-y2; the inner area
// becomes the current window, cleared to light grey, text colour white.
void openFramedWindow(UiContext& ui, int x1, int y1, int x2, int y2, std::string_view title);

// A blue title row y1 (only when the title is not empty) above a green body,
// columns x1-x2, rows y1 + 1 to y2, which becomes the current window with
// white text.
void openTitledWindow(UiContext& ui, int x1, int y1, int x2, int y2, std::string_view title);
