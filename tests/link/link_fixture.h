// A module link over a scripted serial line on exact fake time, with a key
// that a test can have pressed at a given moment.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "link/module_link.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/fake_serial.h"
#include "platform/tick_timer.h"

class LinkTest : public ::testing::Test {
 protected:
  static constexpr std::int64_t kTick = TickTimer::kTickNs;

  std::int64_t now() { return serial.monotonicNs(); }
  // From then on a key is waiting (the link never reads it).
  void pressKeyAt(std::int64_t atNs) { keyAtNs = atNs; }

  FakeClock clock;
  FakeSerial serial{&clock};
  std::int64_t keyAtNs = -1;
  ModuleLink link{serial, serial, [this] { return keyAtNs >= 0 && serial.monotonicNs() >= keyAtNs; }};
};
