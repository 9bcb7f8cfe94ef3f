// TickTimer: the time base of the module link, in ticks of 1024 periods of
// a 1.193182 MHz timer clock (0.858 ms).
//
// The tick count is 8 bits and wraps from 255 to 0. It counts only while it
// is read: `readTicks` counts one tick when a whole tick has passed since the
// last tick began, and the next tick begins at that read, so the count never
// rises by more than 1 per read and ticks last longer when it is read less
// often.
//
// A wait measured in ticks would read the count over and over; instead it
// sleeps (`nsToTick` tells how long) and then counts with `readTicksSlept`
// what reading at every tick would have counted meanwhile, so that waits cost
// no time of the processor and still last exactly their ticks.
//
// The time comes from a TimeSource: the monotonic clock of the system, or the
// time line of a fake in tests.
#pragma once

#include <cstdint>

class TimeSource {
 public:
  virtual ~TimeSource() = default;
  // Nanoseconds from an arbitrary start; never goes back.
  virtual std::int64_t monotonicNs() = 0;
};

// CLOCK_MONOTONIC.
class SystemTimeSource final : public TimeSource {
 public:
  std::int64_t monotonicNs() override;
};

class TickTimer {
 public:
  // 1024 / 1193182 s, rounded up to whole nanoseconds.
  static constexpr std::int64_t kTickNs = 858'210;

  explicit TickTimer(TimeSource& time) : time_(time) {}

  // The count becomes 0 and a tick begins now.
  void startTicks();
  std::uint8_t readTicks();
  // For a caller that has slept since its last read instead of reading:
  // counts every whole tick that has passed since then, as reads at every
  // tick would have, but not beyond the count `limit`.
  std::uint8_t readTicksSlept(std::uint8_t limit);
  // How long until reads at every tick would bring the count to `limit`
  // (counting up and wrapping); 0 when that time has come.
  std::int64_t nsToTick(std::uint8_t limit);

 private:
  TimeSource& time_;
  std::int64_t tickStartNs_ = 0;
  std::uint8_t count_ = 0;
};
