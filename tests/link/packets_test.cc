/*
 * Checks sendCommand, receiveReply and receiveValues against a simulated serial line and asserts
 * their timing to the tick. Incoming bytes are placed on the line's own time scale before the
 * call, or handed out by an onWrite hook that counts the bytes sent. The call under test then runs
 * that time forward by waiting, so afterwards both the bytes written and the moment of return can
 * be compared. Where cases share the fixture's line, its clock runs on between them, and arrivals
 * are therefore given relative to the present moment.
 */
#include "link/packets.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <set>
#include <vector>

#include "link_fixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class PacketsTest : public LinkTest {
 protected:
  // The module answers each command packet with the next of `answers`
  // (nothing for an empty one), `delayTicks` after its last byte.
  void answerPackets(std::deque<std::optional<std::uint8_t>> answers, std::int64_t delayTicks = 0) {
    // The hook owns a copy of the answers and its own byte count, so each installation starts
    // again at the first byte of a packet. Bytes 6, 12, 18 and so on complete a packet and use up
    // one answer, even an empty one.
    serial.onWrite = [this, answers, delayTicks, count = 0](std::uint8_t) mutable {
      if (++count % 6 != 0 || answers.empty()) return;
      if (answers.front()) serial.arrive({*answers.front()}, delayTicks * kTick);
      answers.pop_front();
    };
  }
  int packetsSent() const { return static_cast<int>(serial.written.size() / 6); }

  // Both words go low byte first, and the checksum is taken over the first five bytes before it is
  // appended: reply(10, 3, 40) starts 10, 3, 0, 40, 0.
  static Bytes reply(std::uint8_t header, std::uint16_t word1, std::uint16_t word2) {
    Bytes packet{header, std::uint8_t(word1 & 0xFF), std::uint8_t(word1 >> 8), std::uint8_t(word2 & 0xFF),
                 std::uint8_t(word2 >> 8)};
    packet.push_back(frameChecksum(packet));
    return packet;
  }
};

TEST_F(PacketsTest, ACommandPacketGoesOutByteByByteAfterEachEcho) {
  serial.echoDelayNs = 2 * kTick;
  answerPackets({16}, 3);
  std::uint8_t command = wire::kDownloadCommand;
  EXPECT_EQ(sendCommand(link, command, 256, 20), CommandStatus::kAnswered);
  // The command is passed by reference and comes back holding the module's answer.
  EXPECT_EQ(command, 16);
  // 256 goes out as 0, 1 and 20 as 20, 0. The first five bytes add up to 23, and the checksum is
  // 24.
  EXPECT_EQ(serial.writtenBytes(), (Bytes{2, 0, 1, 20, 0, 24}));
  // Out only after 11 ticks of silence, and each next byte only after the echo.
  EXPECT_EQ(serial.written[0].atNs, 11 * kTick);
  for (std::size_t i = 1; i < serial.written.size(); ++i) {
    EXPECT_EQ(serial.written[i].atNs - serial.written[i - 1].atNs, 2 * kTick);
  }
}

TEST_F(PacketsTest, TheAnswerDecidesWhetherThePacketGoesOutAgain) {
  struct Case {
    const char* name;
    std::deque<std::optional<std::uint8_t>> answers;
    CommandStatus status;
    std::uint8_t command;
    int packets;
  };
  // Twenty wrong answers are on offer, so the stop after 16 packets is the sender's own limit and
  // not the end of the script. In the silent case 11 + 2 * 17 = 45 ticks still allow a third
  // packet, while 62 allow no fourth.
  const std::vector<Case> cases = {
      {"17 is refused, 80 taken", {17, 80}, CommandStatus::kAnswered, 80, 2},
      {"0 is an answer", {0}, CommandStatus::kAnswered, 0, 1},
      {"33 is refused, 16 taken", {33, 16}, CommandStatus::kAnswered, 16, 2},
      {"16 wrong answers", std::deque<std::optional<std::uint8_t>>(20, 81), CommandStatus::kNoValidAnswer, 1, 16},
      // 11 quiet ticks, then 17 per packet: the third ends past 50 ticks.
      {"silence", {}, CommandStatus::kNoAnswer, 1, 3},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    serial.written.clear();
    answerPackets(test.answers);
    // Set afresh for each case, because an answer overwrites it; without a valid answer it must
    // still be 1.
    std::uint8_t command = wire::kRequestCommand;
    EXPECT_EQ(sendCommand(link, command, wire::kRequestWord, 7), test.status);
    EXPECT_EQ(command, test.command);
    EXPECT_EQ(packetsSent(), test.packets);
  }
}

// The first packet leaves at tick 11 and its answer comes at 24. That byte restarts the wait for
// 11 quiet ticks, so the second packet leaves at 35 and its answer comes at 48. Silence would then
// last until 59, past the limit of 50, which is why two packets go out here and three on a silent
// line.
TEST_F(PacketsTest, ALateAnswerIsNoAnswerButTheLineMustFallQuietAgain) {
  // Answered 13 ticks after the packet: past the wait of 11, within the 6 after it.
  answerPackets({5, 9}, 13);
  std::uint8_t command = wire::kRequestCommand;
  EXPECT_EQ(sendCommand(link, command, wire::kRequestWord, 0), CommandStatus::kNoAnswer);
  EXPECT_EQ(packetsSent(), 2);

  // Only the first comes late; the packet after the silence is answered.
  serial.written.clear();
  // Unlike answerPackets, this hook gives the two answers different delays: 13 ticks after byte 6,
  // none after byte 12.
  serial.onWrite = [this, count = 0](std::uint8_t) mutable {
    ++count;
    if (count == 6) serial.arrive({5}, 13 * kTick);
    if (count == 12) serial.arrive({9});
  };
  std::int64_t start = now();
  EXPECT_EQ(sendCommand(link, command, wire::kRequestWord, 0), CommandStatus::kAnswered);
  EXPECT_EQ(command, 9);
  // The second packet followed 11 quiet ticks after the late byte.
  EXPECT_EQ(serial.written[6].atNs - start, (11 + 13 + 11) * kTick);
}

TEST_F(PacketsTest, APacketNeverGoesIntoALineThatKeepsTalking) {
  // The bytes come from tick 0 to tick 195 with gaps of 5, so the 11 quiet ticks needed before a
  // packet do not occur within the sender's time.
  serial.arrive(Bytes(40, 0x55), 0, 5 * kTick);
  std::uint8_t command = wire::kRequestCommand;
  EXPECT_EQ(sendCommand(link, command, wire::kRequestWord, 0), CommandStatus::kNoAnswer);
  EXPECT_TRUE(serial.written.empty());
}

struct HeaderCase {
  std::uint8_t code, mode;
  std::set<int> accepted;
};

TEST(ReceiveReplyHeaders, OnlyHeadersThatFitTheCodeAndModeAreTaken) {
  std::set<int> belowSixteen, belowEightAndTop;
  for (int header = 0; header < 16; ++header) belowSixteen.insert(header);
  // Adds 0 to 7 and 248 to 255, the two ends of the byte's range.
  for (int header = 0; header < 8; ++header) belowEightAndTop.insert({header, 248 + header});
  const std::vector<HeaderCase> cases = {
      {0, 2, {2, 3, 6, 7}},                 // data reception's announcement
      {1, 0, belowSixteen},                 // value reception
      {1, 1, {0, 1, 4, 5, 9, 12, 13, 16}},  // a mode with its low bits set
      {31, 0, belowEightAndTop},            // the expected header near the top of the byte
  };
  for (const HeaderCase& test : cases) {
    for (int header = 0; header < 256; ++header) {
      SCOPED_TRACE(testing::Message() << "code " << int(test.code) << " mode " << int(test.mode) << " header "
                                      << header);
      // A new line and link for every header, so that bytes left by a refused packet cannot reach
      // the next one.
      FakeSerial line;
      ModuleLink link(line, line);
      Bytes packet{std::uint8_t(header), 5, 0, 10, 0};
      packet.push_back(frameChecksum(packet));
      line.arrive(packet, TickTimer::kTickNs, TickTimer::kTickNs);
      std::uint16_t word1 = 0, word2 = 0;
      std::uint8_t mode = test.mode;
      bool taken = receiveReply(link, word1, word2, test.code, mode);
      EXPECT_EQ(taken, test.accepted.count(header) == 1);
      if (taken) {
        // Multiplying by 65536 keeps the words apart in one number, so swapped words would fail
        // too.
        EXPECT_EQ(word1 * 65536 + word2, 5 * 65536 + 10);
      }
    }
  }
}

TEST_F(PacketsTest, TheHeaderSaysWhetherToAcknowledgeOrToTakeANewMode) {
  struct Case {
    std::uint8_t code, mode;
    Bytes packet;
    std::uint8_t modeAfter;
    Bytes sent;
  };
  // Header 8 is acknowledged and leaves the mode alone. Headers 6 and 10 send nothing and take the
  // second word as the new mode, at most 16: 10 stays 10, 15 stays 15, 40 becomes 16.
  const std::vector<Case> cases = {
      {0, 2, {6, 5, 0, 10, 0, 22}, 10, {}},
      {1, 0, reply(8, 3, 1234), 0, {wire::kAcknowledge}},
      {1, 0, reply(10, 3, 40), 16, {}},
      {1, 0, reply(10, 3, 15), 15, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << "header " << int(test.packet[0]));
    serial.written.clear();
    serial.arrive(test.packet, kTick, kTick);
    std::uint16_t word1 = 0, word2 = 0;
    std::uint8_t mode = test.mode;
    ASSERT_TRUE(receiveReply(link, word1, word2, test.code, mode));
    EXPECT_EQ(word2, test.packet[3] + 256 * test.packet[4]);
    EXPECT_EQ(mode, test.modeAfter);
    EXPECT_EQ(serial.writtenBytes(), test.sent);
  }
}

TEST_F(PacketsTest, DamagedRepliesAreDroppedAndTheNextOneAwaited) {
  Bytes shortByOne = reply(8, 1, 1);
  // The length stays six bytes; it is the checksum that is one too small.
  shortByOne.back() -= 1;
  Bytes broken = reply(8, 2, 2);
  // Two bytes are missing, so the line goes silent in the middle of the packet.
  broken.resize(4);
  Bytes foreign = reply(16, 3, 3);  // refused, then read until the line is quiet
  for (const Bytes& damaged : {shortByOne, broken, foreign}) {
    SCOPED_TRACE(testing::Message() << "damaged " << int(damaged[1]));
    serial.arrive(damaged, kTick, kTick);
    // The good reply starts at tick 100, after the damaged one has ended and within the 250 ticks
    // allowed for a header.
    serial.arrive(reply(8, 7, 77), 100 * kTick, kTick);
    std::uint16_t word1 = 0, word2 = 0;
    std::uint8_t mode = 0;
    ASSERT_TRUE(receiveReply(link, word1, word2, 1, mode));
    EXPECT_EQ(word1, 7);
    EXPECT_EQ(word2, 77);
    EXPECT_EQ(serial.pending(), 0u);
  }
}

TEST_F(PacketsTest, TheHeaderWaitEndsAfter250Ticks) {
  std::uint16_t word1 = 0, word2 = 0;
  std::uint8_t mode = 0;
  EXPECT_FALSE(receiveReply(link, word1, word2, 1, mode));
  EXPECT_EQ(now(), 250 * kTick);

  // A header just before the end still counts.
  serial.arrive(reply(8, 1, 2), 249 * kTick, kTick);
  EXPECT_TRUE(receiveReply(link, word1, word2, 1, mode));
}

TEST_F(PacketsTest, AKeyEndsTheWaitAtTheNextPoll) {
  pressKeyAt(30 * kTick);
  std::uint16_t word1 = 0, word2 = 0;
  std::uint8_t mode = 0;
  EXPECT_FALSE(receiveReply(link, word1, word2, 1, mode));
  // The key is down from tick 30 but ends the wait at 40: keys are looked at in steps while a
  // header is awaited.
  EXPECT_EQ(now(), 40 * kTick);
}

TEST_F(PacketsTest, AKeyEndsTheReadingOfALineThatNeverFallsQuiet) {
  serial.arrive({16}, 0);
  // Header 16 is refused for this code and mode, and the bytes after it run on to tick 3999.
  // Without the key, reading until the line is quiet would last that long.
  serial.arrive(Bytes(2000, 0x77), kTick, 2 * kTick);
  pressKeyAt(100 * kTick);
  std::uint16_t word1 = 0, word2 = 0;
  std::uint8_t mode = 0;
  EXPECT_FALSE(receiveReply(link, word1, word2, 1, mode));
  EXPECT_LE(now(), 102 * kTick);
}

class ReceiveValuesTest : public PacketsTest {
 protected:
  // Entry i has low byte i + 1 and high byte i + 0x40, so entry 0 is 0x4001 and swapped bytes
  // would show.
  static Bytes block(std::size_t count) {
    Bytes bytes;
    for (std::size_t i = 0; i < count; ++i) {
      bytes.push_back(std::uint8_t(i + 1));
      bytes.push_back(std::uint8_t(i + 0x40));
    }
    return bytes;
  }
  ModuleValues values{};
};

TEST_F(ReceiveValuesTest, AWholeBlockAfterSilenceFillsTheEntries) {
  EXPECT_TRUE(link.openLine());
  // Stray bytes that stop in time are thrown away.
  serial.arrive({9, 9, 9}, 0, 4 * kTick);
  serial.arrive(block(17), 40 * kTick, kTick);
  ASSERT_TRUE(receiveValues(link, 17, values));
  for (std::size_t i = 0; i < 17; ++i) EXPECT_EQ(values[i], (i + 0x40) * 256 + i + 1) << i;
}

// Every case spoils the block before its last entry: no silence to start from, 6 bytes instead of
// 34, or a start only at tick 210. The fill value must therefore survive in entry 16; the entries
// before it are not checked.
TEST_F(ReceiveValuesTest, FailuresLeaveTheRestOfTheEntries) {
  struct Case {
    const char* name;
    std::function<void(FakeSerial&)> script;
  };
  const std::vector<Case> cases = {
      {"the line never falls quiet", [](FakeSerial& line) { line.arrive(Bytes(30, 1), 0, 4 * kTick); }},
      {"the block breaks off", [](FakeSerial& line) { line.arrive(block(3), 20 * kTick, kTick); }},
      {"the first byte comes too late", [](FakeSerial& line) { line.arrive(block(17), 210 * kTick, kTick); }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    FakeSerial line;
    ModuleLink oneLink(line, line);
    EXPECT_TRUE(oneLink.openLine());
    test.script(line);
    values.fill(0xFFFF);
    EXPECT_FALSE(receiveValues(oneLink, 17, values));
    EXPECT_EQ(values[16], 0xFFFF);
  }
  // A count of zero fails at once without waiting. The fixture's clock still stands at 0 because
  // the cases above ran on lines of their own.
  EXPECT_FALSE(receiveValues(link, 0, values));
  EXPECT_EQ(now(), 0);
}

}  // namespace
