// FakeClock: a clock that stands still until a test (or a fake wait) moves it.
#pragma once

#include <cstdint>

#include "platform/clock.h"

class FakeClock : public Clock {
 public:
  DateTime now() override { return time_; }
  std::int64_t monotonicMs() override { return ms_; }

  void set(const DateTime& time) { time_ = time; }
  // Moves both clocks on; the time of day is carried through seconds,
  // minutes and hours (the date stays).
  void advanceMs(std::int64_t ms);

 private:
  DateTime time_{2026, 12, 22, 10, 0, 0, 0, 2};
  std::int64_t ms_ = 0;
  std::int64_t subSecondMs_ = 0;
};
