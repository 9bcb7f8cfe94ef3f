// FakeSerial: a scripted serial line on a time line of its own, for tests of
// the module link.
//
// Time passes only when the code under test waits (`waitForByte`) or the test
// calls `advance`. The fake is also the TimeSource of the link's TickTimer,
// so every tick and every time-out of a test is exact; an attached FakeClock
// is moved along, for waits measured in the time of day.
//
// The module's side is a script: bytes scheduled to arrive at given times,
// an echo of every byte written (on by default, `echoDelayNs` later), and
// `onWrite`, called with each byte written after its echo is scheduled, so a
// test can play a module that answers. Every byte written is recorded with
// its time. While the line is not held, written bytes are lost unrecorded and
// nothing can be taken. A wait that would carry the time past `timeLimitNs`
// throws TimeExhausted instead, so that a test of a loop that never ends
// fails rather than hangs; that exception exists only in tests.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/serial_line.h"
#include "platform/testing/fake_clock.h"
#include "platform/tick_timer.h"

class FakeSerial final : public SerialLine, public TimeSource {
 public:
  struct TimeExhausted {};
  struct Written {
    std::uint8_t value = 0;
    std::int64_t atNs = 0;
  };

  explicit FakeSerial(FakeClock* clock = nullptr) : clock_(clock) {}

  // Script.
  bool echo = true;
  std::int64_t echoDelayNs = 0;
  std::function<void(std::uint8_t)> onWrite;
  std::string openError;  // when set, acquire fails with it
  std::int64_t timeLimitNs = 3'600'000'000'000;
  // `bytes` arrive one by one, the first `afterNs` from now and each next
  // `spacingNs` after the one before.
  void arrive(const std::vector<std::uint8_t>& bytes, std::int64_t afterNs = 0, std::int64_t spacingNs = 0);
  // Lets time pass, as it does outside the code under test.
  void advance(std::int64_t ns);

  // Record.
  std::vector<Written> written;
  std::vector<std::uint8_t> writtenBytes() const;
  int acquires = 0;
  int releases = 0;
  std::size_t discarded = 0;  // bytes dropped by discardInput
  // Bytes scheduled and not yet taken, arrived or not.
  std::size_t pending() const { return arrivals_.size(); }

  // SerialLine.
  SerialOpen acquire() override;
  void release() override;
  bool held() const override { return held_; }
  void writeByte(std::uint8_t value) override;
  std::optional<std::uint8_t> readByte() override;
  void discardInput() override;
  void waitForByte(std::int64_t limitNs) override;

  // TimeSource.
  std::int64_t monotonicNs() override { return nowNs_; }

 private:
  struct Arrival {
    std::int64_t atNs;
    std::uint8_t value;
  };
  void schedule(std::int64_t atNs, std::uint8_t value);
  void advanceTo(std::int64_t ns);

  FakeClock* clock_;
  std::int64_t nowNs_ = 0;
  std::int64_t clockCarryNs_ = 0;  // time not yet handed to the clock, below 1 ms
  bool held_ = false;
  std::deque<Arrival> arrivals_;  // by time, in order of scheduling within a time
};
