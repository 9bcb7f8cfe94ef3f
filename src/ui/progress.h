// The progress box of the compile, the download and the data reception.
//
// openProgress draws the box (columns 29-51, rows 10-12) with its title, its
// unit and the number shown, and an empty brown bar in row 11; updateProgress
// fills the bar with "░" cells in proportion to the units done, redrawing
// only when the cell count changes, since it is called once per compiled
// line or transferred chunk. The two values of the display live in the
// context's ProgressState from one openProgress to the next. Both leave the
// full screen current in white on black.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/ui_context.h"

void openProgress(UiContext& ui, std::string_view title, std::string_view unit, std::uint16_t total,
                  std::uint16_t shown);

// A total of 0 shows a full bar.
void updateProgress(UiContext& ui, std::uint16_t done);
