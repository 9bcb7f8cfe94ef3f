/*
 * Keeps milliseconds short of a full second between calls, so two advances of 600 ms move the
 * second once and leave the hundredths at 20.
 */
#include "platform/testing/fake_clock.h"

void FakeClock::advanceMs(std::int64_t ms) {
  ms_ += ms;
  subSecondMs_ += ms;
  while (subSecondMs_ >= 1000) {
    subSecondMs_ -= 1000;
    if (++time_.second == 60) {
      time_.second = 0;
      if (++time_.minute == 60) {
        time_.minute = 0;
        time_.hour = (time_.hour + 1) % 24;
      }
    }
  }
  time_.hundredths = static_cast<int>(subSecondMs_ / 10);
}
