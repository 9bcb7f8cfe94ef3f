#include "platform/tick_timer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

class SteppedTime : public TimeSource {
 public:
  std::int64_t monotonicNs() override { return ns; }
  std::int64_t ns = 1'000'000;
};

constexpr std::int64_t kTick = TickTimer::kTickNs;

TEST(TickTimer, ATickIs1024PeriodsOfTheTimerClock) {
  // 1024 / 1193182 s
  EXPECT_GE(kTick * 1'193'182, 1024LL * 1'000'000'000);
  EXPECT_LT((kTick - 1) * 1'193'182, 1024LL * 1'000'000'000);
}

TEST(TickTimer, CountsAtMostOneTickPerReadAndTheNextBeginsAtThatRead) {
  SteppedTime time;
  TickTimer timer(time);
  timer.startTicks();
  EXPECT_EQ(timer.readTicks(), 0);
  time.ns += kTick - 1;
  EXPECT_EQ(timer.readTicks(), 0);
  EXPECT_EQ(timer.nsToNextTick(), 1);
  time.ns += 1;
  EXPECT_EQ(timer.nsToNextTick(), 0);
  EXPECT_EQ(timer.readTicks(), 1);
  time.ns += 10 * kTick;  // nobody read for ten ticks
  EXPECT_EQ(timer.readTicks(), 2);
  EXPECT_EQ(timer.readTicks(), 2);
  EXPECT_EQ(timer.nsToNextTick(), kTick);
}

TEST(TickTimer, TheCountWrapsAt256AndRestartsAtZero) {
  SteppedTime time;
  TickTimer timer(time);
  timer.startTicks();
  for (int i = 0; i < 255; ++i) {
    time.ns += kTick;
    timer.readTicks();
  }
  EXPECT_EQ(timer.readTicks(), 255);
  time.ns += kTick;
  EXPECT_EQ(timer.readTicks(), 0);
  time.ns += kTick;
  EXPECT_EQ(timer.readTicks(), 1);
  timer.startTicks();
  EXPECT_EQ(timer.readTicks(), 0);
  EXPECT_EQ(timer.nsToNextTick(), kTick);
}

}  // namespace
