// SecondsDeadline: a wait measured by the seconds of the time of day, as the
// module link's longer waits are (the download's checksum, the value
// reception's cycle): it is over when the seconds reach a target.
//
// A clock that is set while the wait runs could skip the target or reach it
// only much later, so the wait is also over once the monotonic clock says it
// has lasted longer than it ever can.
#pragma once

#include <cstdint>

#include "platform/clock.h"

class SecondsDeadline {
 public:
  // The target is the seconds now plus `seconds`, modulo 60.
  // REQUIRES: 0 < seconds < 60.
  SecondsDeadline(Clock& clock, int seconds);

  bool reached();

 private:
  Clock& clock_;
  int target_;
  std::int64_t limitMs_;
};
