// UiContext: what the screen toolkit works with, wired once by the application.
//
// The toolkit draws on the console's screen and reads its keyboard. It owns
// only the state of the one progress display; the settings it reads or flips
// belong to others: the Czech-mode flag of the configuration (flipped by
// toggleCzech) and the status line of the text being edited (status_line.h),
// which the editor implements. The application owns the UiContext and
// everything it refers to, and keeps them alive together; a test builds a
// fresh one over a FakeConsole and a few locals.
#pragma once

#include <cstdint>

#include "platform/console.h"
#include "ui/status_line.h"

// One progress display at a time: the value that fills the bar and the cell
// count drawn last.
struct ProgressState {
  std::uint16_t progressTotal = 0;
  std::uint16_t progressCells = 0;
};

struct UiContext {
  UiContext(Console& consoleToUse, bool& czechFlag, StatusLine& textStatus)
      : console(consoleToUse), czechMode(czechFlag), statusLine(textStatus) {}

  Screen& screen() { return console.screen(); }
  bool czechInput() const { return czechMode; }

  Console& console;
  bool& czechMode;
  StatusLine& statusLine;
  ProgressState progress;
};
