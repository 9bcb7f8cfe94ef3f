// The module link's dialogs over a scripted serial line and a console whose
// keys come at given moments of the line's time; the link's key test is the
// console's.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "link/module_link.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/fake_serial.h"
#include "platform/tick_timer.h"
#include "tests/ui/status_values.h"
#include "timed_console.h"
#include "ui/ui_context.h"

class LinkUiTest : public ::testing::Test {
 protected:
  static constexpr std::int64_t kTick = TickTimer::kTickNs;

  std::int64_t now() { return serial.monotonicNs(); }
  // `count` screen cells of row `row` from column `column` (full-screen).
  std::string cells(int row, int column, int count) { return console.screen().text(row, column, count); }

  FakeClock clock;
  FakeSerial serial{&clock};
  TimedConsole console{serial};
  ModuleLink link{serial, serial, [this] { return console.keyPressed(); }};
  bool czechInput = true;
  std::uint8_t tabWidth = 8;
  bool statusMsgShown = false;
  std::uint16_t cursorLine = 0;
  StatusValues status{tabWidth, cursorLine, statusMsgShown};
  UiContext ui{console, czechInput, status};
};
