// Clock: the time of day, behind an interface so tests can set it.
#pragma once

#include <cstdint>

struct DateTime {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, hundredths = 0;
  int dayOfWeek = 6;  // 0 Sunday
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime now() = 0;
  // Milliseconds on a monotonic clock, for measuring waits.
  virtual std::int64_t monotonicMs() = 0;
};

class SystemClock : public Clock {
 public:
  DateTime now() override;
  std::int64_t monotonicMs() override;
};
