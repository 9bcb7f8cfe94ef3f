// The empty application screen: the light grey text area under the menu bar
// and above the cyan status line. Drawn at start-up, after every action that
// redraws everything and after the keyboard layout was switched (so that the
// menu bar shows or drops its accents).
#pragma once

#include "ui/ui_context.h"

// Leaves the full screen as the window, white on cyan, the cursor at column
// 1 of row 2.
void drawFrame(UiContext& ui);
