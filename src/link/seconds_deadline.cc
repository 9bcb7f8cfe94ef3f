#include "link/seconds_deadline.h"

#include <cassert>

SecondsDeadline::SecondsDeadline(Clock& clock, int seconds)
    : clock_(clock),
      target_((clock.now().second + seconds) % 60),
      // From the start of a second the target comes `seconds` later; one
      // more second covers a clock read just before its seconds moved on.
      limitMs_(clock.monotonicMs() + (seconds + 1) * 1000) {
  assert(seconds > 0 && seconds < 60);
}

bool SecondsDeadline::reached() { return clock_.now().second == target_ || clock_.monotonicMs() >= limitMs_; }
