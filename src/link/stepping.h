// The stepping mode: after the download of a program compiled with stepping
// points, the module runs it and stops at each point, sending the values of
// its 16 variables and the address of the point. The system shows the
// point's source line highlighted in the editor and the values in the watch
// window; Space or Enter lets the module go on to the next point, the arrow
// keys choose a row and its format, Esc or Alt+F4 ends the mode and leaves
// the module where it stands.
//
// While the module runs, its value blocks and the keys are polled in turn;
// while it stands at a point, only keys are awaited and the line is not
// read. A stop at an address that is no stepping point is answered with 1
// (the module runs on) and not shown. The line must have been opened and
// stays held; the caller returns to the editor afterwards.
#pragma once

#include <cstdint>
#include <vector>

#include "link/module_link.h"
#include "link/packets.h"
#include "link/watch_window.h"
#include "ui/ui_context.h"

struct SteppingPoint {
  std::uint16_t address = 0;  // of the point's trace mark in the module's memory
  std::uint16_t line = 0;     // its source line, from 0
};

// What the stepping mode needs of the editor under its window.
class SteppingView {
 public:
  virtual ~SteppingView() = default;
  // The text area as it stands.
  virtual void drawText() = 0;
  // The text area showing `line` highlighted, as a found text is shown.
  virtual void showLine(std::uint16_t line) = 0;
};

void runStepping(UiContext& ui, ModuleLink& link, ModuleValues& values, const std::vector<SteppingPoint>& points,
                 WatchWindow& watch, SteppingView& view);
