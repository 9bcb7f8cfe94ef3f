/*
 * Drives the tick timer with a hand-moved clock, so tick boundaries are hit to the nanosecond.
 * Each test starts the ticks, advances the time and compares the count and the time left to a
 * later tick. Two ways of reading are set against each other: a plain read adds one tick at most,
 * while a read after a sleep catches up, but only as far as its limit.
 */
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
  // Together the two bounds say that the tick is rounded up to whole nanoseconds: 1024e9 / 1193182
  // is about 858209.4, so 858210.
  EXPECT_LT((kTick - 1) * 1'193'182, 1024LL * 1'000'000'000);
}

TEST(TickTimer, CountsAtMostOneTickPerReadAndTheNextBeginsAtThatRead) {
  SteppedTime time;
  TickTimer timer(time);
  timer.startTicks();
  EXPECT_EQ(timer.readTicks(), 0);
  time.ns += kTick - 1;
  EXPECT_EQ(timer.readTicks(), 0);
  time.ns += 1;
  EXPECT_EQ(timer.readTicks(), 1);
  time.ns += 10 * kTick;  // nobody read for ten ticks
  EXPECT_EQ(timer.readTicks(), 2);
  EXPECT_EQ(timer.readTicks(), 2);
  EXPECT_EQ(timer.nsToTick(3), kTick);
}

TEST(TickTimer, AfterASleepItCountsWhatReadingAtEveryTickWouldHave) {
  SteppedTime time;
  TickTimer timer(time);
  timer.startTicks();
  EXPECT_EQ(timer.nsToTick(20), 20 * kTick);
  time.ns += 5 * kTick + kTick / 2;
  EXPECT_EQ(timer.readTicksSlept(20), 5);
  // From 5 to 20 is 15 ticks, of which half a tick has passed. The remainder is written as a
  // difference so that it stays exact if the tick length is odd.
  EXPECT_EQ(timer.nsToTick(20), 14 * kTick + (kTick - kTick / 2));
  // Never past the limit, however long the sleep.
  time.ns += 100 * kTick;
  EXPECT_EQ(timer.readTicksSlept(10), 10);
  EXPECT_EQ(timer.nsToTick(10), 0);

  // The ticks keep their places: the next one is due where continuous reads
  // would have counted it, not a whole tick after this read.
  timer.startTicks();
  time.ns += 2 * kTick + kTick / 2;
  EXPECT_EQ(timer.readTicksSlept(5), 2);
  time.ns += kTick / 2;
  EXPECT_EQ(timer.readTicks(), 3);
}

TEST(TickTimer, TheCountWrapsAt256AndRestartsAtZero) {
  SteppedTime time;
  TickTimer timer(time);
  timer.startTicks();
  // One advance and one read per tick are needed, as a plain read after a longer gap would count a
  // single tick.
  for (int i = 0; i < 255; ++i) {
    time.ns += kTick;
    timer.readTicks();
  }
  EXPECT_EQ(timer.readTicks(), 255);
  time.ns += kTick;
  EXPECT_EQ(timer.readTicks(), 0);
  time.ns += 5 * kTick;
  EXPECT_EQ(timer.readTicksSlept(250), 5);
  // The count went from 0 after the wrap to 5, which leaves 250 - 5 = 245 ticks.
  EXPECT_EQ(timer.nsToTick(250), 245 * kTick);
  timer.startTicks();
  EXPECT_EQ(timer.readTicks(), 0);
  EXPECT_EQ(timer.nsToTick(1), kTick);
}

}  // namespace
