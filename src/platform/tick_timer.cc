#include "platform/tick_timer.h"

#include <ctime>

std::int64_t SystemTimeSource::monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void TickTimer::startTicks() {
  tickStartNs_ = time_.monotonicNs();
  count_ = 0;
}

std::uint8_t TickTimer::readTicks() {
  std::int64_t now = time_.monotonicNs();
  if (now - tickStartNs_ >= kTickNs) {
    ++count_;
    tickStartNs_ = now;
  }
  return count_;
}

std::int64_t TickTimer::nsToNextTick() {
  std::int64_t left = tickStartNs_ + kTickNs - time_.monotonicNs();
  return left > 0 ? left : 0;
}
