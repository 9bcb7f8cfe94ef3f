// A fresh toolkit over a scripted console, with the settings it is bound to
// as plain members a test can set.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/testing/fake_console.h"
#include "tests/ui/status_values.h"
#include "ui/ui_context.h"

class UiTest : public ::testing::Test {
 protected:
  Screen& screen() { return console.screen(); }

  FakeConsole console;
  bool czechInput = true;
  std::uint8_t tabWidth = 8;
  bool statusMsgShown = false;
  std::uint16_t cursorLine = 0;
  StatusValues status{tabWidth, cursorLine, statusMsgShown};
  UiContext ui{console, czechInput, status};
};
