// UiContext: what the screen toolkit works with, wired once by the application.
//
// The toolkit draws on the console's screen and reads its keyboard. It owns
// only the state of the one progress display; the settings it reads or flips
// belong to others and are reached through UiBindings: the Czech-mode flag of
// the configuration (flipped by toggleCzech), the current tab width (1 to 80),
// the editor's status-message flag (set by showErrorLine) and the editor's
// 0-based cursor line (shown by the status-line hints). The application owns
// the UiContext and everything it points to, and keeps them alive together;
// a test builds a fresh one over a FakeConsole and a few locals.
#pragma once

#include <cassert>
#include <cstdint>

#include "platform/console.h"

struct UiBindings {
  bool* czechInput = nullptr;
  const std::uint8_t* tabWidth = nullptr;
  bool* statusMsgShown = nullptr;
  const std::uint16_t* cursorLine = nullptr;
};

// One progress display at a time: the value that fills the bar and the cell
// count drawn last.
struct ProgressState {
  std::uint16_t progressTotal = 0;
  std::uint16_t progressCells = 0;
};

struct UiContext {
  // REQUIRES: every pointer in `bindings` is set.
  UiContext(Console& consoleToUse, UiBindings boundState) : console(consoleToUse), bindings(boundState) {
    assert(bindings.czechInput && bindings.tabWidth && bindings.statusMsgShown && bindings.cursorLine);
  }

  Screen& screen() { return console.screen(); }
  bool czechInput() const { return *bindings.czechInput; }

  Console& console;
  UiBindings bindings;
  ProgressState progress;
};
