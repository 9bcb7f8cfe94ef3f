/*
 * Keeps pending bytes in a queue ordered by arrival time and moves simulated time only through
 * advanceTo. A write queues its echo before the hook runs, a read takes the front byte once its
 * time has come, and a wait jumps to its limit or to the next arrival, whichever is earlier.
 */
#include "platform/testing/fake_serial.h"

#include <algorithm>

void FakeSerial::arrive(const std::vector<std::uint8_t>& bytes, std::int64_t afterNs, std::int64_t spacingNs) {
  std::int64_t at = nowNs_ + afterNs;
  for (std::uint8_t value : bytes) {
    schedule(at, value);
    at += spacingNs;
  }
}

void FakeSerial::schedule(std::int64_t atNs, std::uint8_t value) {
  // Finds the first arrival strictly later than atNs, so bytes scheduled for the same time keep
  // their order.
  auto later = std::upper_bound(arrivals_.begin(), arrivals_.end(), atNs,
                                [](std::int64_t at, const Arrival& arrival) { return at < arrival.atNs; });
  arrivals_.insert(later, {atNs, value});
}

void FakeSerial::advance(std::int64_t ns) { advanceTo(nowNs_ + ns); }

void FakeSerial::advanceTo(std::int64_t ns) {
  if (ns <= nowNs_) return;
  if (ns > timeLimitNs) throw TimeExhausted{};
  if (clock_) {
    // The clock takes whole milliseconds, so the rest is carried: two steps of 600,000 ns hand it
    // 0 and then 1 ms, leaving 200,000 ns.
    clockCarryNs_ += ns - nowNs_;
    clock_->advanceMs(clockCarryNs_ / 1'000'000);
    clockCarryNs_ %= 1'000'000;
  }
  nowNs_ = ns;
}

std::vector<std::uint8_t> FakeSerial::writtenBytes() const {
  std::vector<std::uint8_t> bytes;
  for (const Written& write : written) bytes.push_back(write.value);
  return bytes;
}

SerialOpen FakeSerial::acquire() {
  if (!openError.empty()) return {false, openError};
  if (!held_) ++acquires;
  held_ = true;
  return {};
}

void FakeSerial::release() {
  if (held_) ++releases;
  held_ = false;
}

void FakeSerial::writeByte(std::uint8_t value) {
  if (!held_) return;
  written.push_back({value, nowNs_});
  if (echo) schedule(nowNs_ + echoDelayNs, value);
  if (onWrite) onWrite(value);
}

std::optional<std::uint8_t> FakeSerial::readByte() {
  if (!held_ || arrivals_.empty() || arrivals_.front().atNs > nowNs_) return std::nullopt;
  std::uint8_t value = arrivals_.front().value;
  arrivals_.pop_front();
  return value;
}

void FakeSerial::discardInput() {
  while (!arrivals_.empty() && arrivals_.front().atNs <= nowNs_) {
    arrivals_.pop_front();
    ++discarded;
  }
}

void FakeSerial::waitForByte(std::int64_t limitNs) {
  // A negative limit counts as zero. A byte already due gives a time not after now, which
  // advanceTo ignores.
  std::int64_t until = nowNs_ + std::max<std::int64_t>(limitNs, 0);
  if (held_ && !arrivals_.empty()) until = std::min(until, arrivals_.front().atNs);
  advanceTo(until);
}
