/*
 * Derives an 8-bit tick count from a nanosecond clock; polling, sleeping and catching up share
 * that count and the start of the current tick.
 */
#include "platform/tick_timer.h"

#include <algorithm>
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

std::uint8_t TickTimer::readTicksSlept(std::uint8_t limit) {
  const std::int64_t passed = (time_.monotonicNs() - tickStartNs_) / kTickNs;
  // The cast wraps the distance as the count does: from 250 to limit 4 it is 10 ticks.
  const std::int64_t ticks = std::min<std::int64_t>(passed, static_cast<std::uint8_t>(limit - count_));
  count_ = static_cast<std::uint8_t>(count_ + ticks);
  // Moves on by whole ticks only, so the part already passed counts towards the next.
  tickStartNs_ += ticks * kTickNs;
  return count_;
}

std::int64_t TickTimer::nsToTick(std::uint8_t limit) {
  const std::int64_t ticks = static_cast<std::uint8_t>(limit - count_);
  return std::max<std::int64_t>(tickStartNs_ + ticks * kTickNs - time_.monotonicNs(), 0);
}
