/*
 * Checks the byte-level module link on fake time: timed receiving, sending with echo and running
 * sum, and taking and releasing the line. Most tests open the line, start the tick count and then
 * compare the time that passed exactly. Ticks are an 8-bit count, while the serial line's clock
 * runs in nanoseconds, so both are looked at where wrapping matters.
 */
#include "link/module_link.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "link_fixture.h"

namespace {

using ModuleLinkTest = LinkTest;

TEST_F(ModuleLinkTest, ReceiveByteWaitsItsTicksForNothing) {
  EXPECT_TRUE(link.openLine());
  link.startTicks();
  EXPECT_EQ(link.receiveByte(11), std::nullopt);
  EXPECT_EQ(link.readTicks(), 11);
  EXPECT_EQ(now(), 11 * kTick);
}

TEST_F(ModuleLinkTest, ReceiveByteTakesAByteAtOnceOrWhenItArrives) {
  EXPECT_TRUE(link.openLine());
  link.startTicks();
  serial.arrive({0x55});
  EXPECT_EQ(link.receiveByte(11), 0x55);
  EXPECT_EQ(now(), 0);

  serial.arrive({0xAA}, 3 * kTick + 5);
  // The byte is returned at the moment it arrives, 5 ns past the tick, and not at the next tick.
  EXPECT_EQ(link.receiveByte(11), 0xAA);
  EXPECT_EQ(now(), 3 * kTick + 5);

  // The delay counts from now, so this byte comes one tick after the wait of 11 has ended.
  serial.arrive({0x01}, 12 * kTick);
  EXPECT_EQ(link.receiveByte(11), std::nullopt);
}

TEST_F(ModuleLinkTest, ADeadlinePastTheTopOfTheCountWraps) {
  EXPECT_TRUE(link.openLine());
  link.startTicks();
  link.receiveByte(250);
  ASSERT_EQ(link.readTicks(), 250);
  std::int64_t start = now();
  EXPECT_EQ(link.receiveByte(11), std::nullopt);
  // 250 + 11 = 261, which wraps to 5; a plain comparison with the deadline would end the wait at
  // once.
  EXPECT_EQ(link.readTicks(), 5);
  EXPECT_EQ(now() - start, 11 * kTick);
}

TEST_F(ModuleLinkTest, SendByteSumsAndTakesTheEcho) {
  struct Case {
    bool echo;
    std::uint8_t sumBefore, value, sumAfter;
    std::int64_t ticks;  // how long the byte takes
  };
  // The sum wraps at 256: 250 + 10 gives 4 and 3 + 255 gives 2. Without an echo the byte costs the
  // full wait of 11 ticks.
  for (const Case& test : std::vector<Case>{{true, 0, 7, 7, 0}, {true, 250, 10, 4, 0}, {false, 3, 255, 2, 11}}) {
    SCOPED_TRACE(testing::Message() << "echo " << test.echo << " value " << int(test.value));
    FakeSerial line;
    line.echo = test.echo;
    ModuleLink oneLink(line, line);
    EXPECT_TRUE(oneLink.openLine());
    oneLink.startTicks();
    std::uint8_t sum = test.sumBefore;
    oneLink.sendByte(test.value, sum);
    EXPECT_EQ(sum, test.sumAfter);
    EXPECT_EQ(line.writtenBytes(), std::vector<std::uint8_t>{test.value});
    EXPECT_EQ(line.monotonicNs(), test.ticks * kTick);
    EXPECT_EQ(line.pending(), 0u);  // the echo is not left for the next read
  }
}

TEST_F(ModuleLinkTest, SendByteWaitsForALateEcho) {
  serial.echoDelayNs = 4 * kTick + 100;
  EXPECT_TRUE(link.openLine());
  link.startTicks();
  link.sendByte(1);
  link.sendByte(2);
  ASSERT_EQ(serial.written.size(), 2u);
  // The second byte goes out only once the echo of the first has been taken.
  EXPECT_EQ(serial.written[1].atNs, 4 * kTick + 100);
  EXPECT_EQ(serial.pending(), 0u);
}

TEST_F(ModuleLinkTest, OpenLineDropsEverythingReceivedBefore) {
  ASSERT_TRUE(link.openLine());
  serial.arrive({1, 2, 3, 4});
  serial.arrive({9}, kTick);
  EXPECT_TRUE(link.openLine());
  // Only the four bytes already there are dropped; the 9 comes a tick later and is kept. A line
  // already held is not acquired again.
  EXPECT_EQ(serial.discarded, 4u);
  EXPECT_EQ(serial.acquires, 1);
  link.startTicks();
  EXPECT_EQ(link.receiveByte(11), 9);
}

TEST_F(ModuleLinkTest, ALineThatCannotBeTakenIsReportedAndStaysSilent) {
  serial.openError = "/dev/ttyS0: zařízení neexistuje";
  SerialOpen opened = link.openLine();
  EXPECT_FALSE(opened);
  EXPECT_EQ(opened.error, "/dev/ttyS0: zařízení neexistuje");
  link.startTicks();
  link.sendByte(5);
  EXPECT_TRUE(serial.written.empty());
  // The byte is not written, but the wait for its echo still runs its 11 ticks.
  EXPECT_EQ(now(), 11 * kTick);
}

TEST_F(ModuleLinkTest, ReleaseLineLetsTheLineGoUntilTheNextOpen) {
  EXPECT_TRUE(link.openLine());
  link.releaseLine();
  EXPECT_FALSE(serial.held());
  EXPECT_TRUE(link.openLine());
  EXPECT_TRUE(serial.held());
  EXPECT_EQ(serial.acquires, 2);
}

}  // namespace
