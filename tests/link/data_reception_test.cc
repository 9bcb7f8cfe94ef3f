/*
 * Drives the reception of logged data against a scripted module on fake time, with files kept in
 * memory. The plain tests at the top check how bytes become rows of decimal numbers and how a file
 * name is chosen. The fixture tests then run the whole exchange: an optional request packet, the
 * module's announcement of a byte count, chunk requests with their replies, and a closing
 * acknowledgement. Replies are keyed to how many bytes the system has written, so a script has to
 * be in place before the reception starts. Several failure tests also check that no file stays
 * behind.
 */
#include "link/data_reception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/packets.h"
#include "link_fixture.h"
#include "module_script.h"
#include "platform/cp852.h"
#include "platform/testing/memory_files.h"

namespace {

std::string textOf(DataLayout layout, const Bytes& bytes) {
  DataText text(layout);
  for (std::uint8_t byte : bytes) text.store(byte);
  return text.text();
}

TEST(DataText, ItemsAndRows) {
  struct Case {
    const char* what;
    DataLayout layout;
    Bytes bytes;
    std::string text;
  };
  // The layout gives the bytes per item, the items in the first row and the items in later rows.
  // Two-byte items come low byte first, longer ones high byte first: 1, 2, 3 is 1 * 65536 + 2 *
  // 256 + 3 = 66051. One-byte items are unsigned, so 200 stays 200. With {1, 3, 2} seven items
  // fill rows of 3, 2 and 2, and a full row gets its line end even when nothing follows.
  const std::vector<Case> cases = {
      {"two-byte items, low byte first and signed", {2, 0, 3}, {1, 0, 255, 255, 16, 0, 5, 0}, "1\t-1\t16\r\n5"},
      {"one-byte items without row ends", {1, 0, 0}, {1, 2, 3, 200}, "1\t2\t3\t200"},
      {"two-byte items without row ends: an empty first line", {2, 0, 0}, {1, 0, 2, 0, 3, 0}, "\r\n1\t2\t3"},
      {"three bytes, most significant first", {3, 4, 1}, {1, 2, 3}, "66051"},
      {"four bytes, signed", {4, 4, 1}, {255, 255, 255, 254, 0, 0, 1, 0}, "-2\t256"},
      {"the first row has its own count", {1, 3, 2}, {1, 2, 3, 4, 5, 6, 7}, "1\t2\t3\r\n4\t5\r\n6\t7\r\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(textOf(test.layout, test.bytes), test.text);
  }
}

TEST(DataFileName, TheFirstNumberNotTaken) {
  MemoryFiles files;
  EXPECT_EQ(chooseDataFileName(files), "DATA1.TXT");
  files.files["DATA2.TXT"] = "";
  EXPECT_EQ(chooseDataFileName(files), "DATA1.TXT");
  // A lower-case name takes its number too, so with DATA2.TXT also present the choice moves on to
  // 3.
  files.files["data1.txt"] = "";
  EXPECT_EQ(chooseDataFileName(files), "DATA3.TXT");
  // With 1 to 250 all taken the search gives up with an empty result instead of trying 251.
  for (int n = 1; n <= 250; ++n) files.files["DATA" + std::to_string(n) + ".TXT"] = "";
  EXPECT_EQ(chooseDataFileName(files), std::nullopt);
}

class DataReceptionTest : public LinkTest {
 protected:
  // The count goes low byte first, so 300 would be 44, 1. The check byte has to be appended last
  // because it is computed over the five bytes before it.
  static Bytes announcement(std::uint16_t count) {
    Bytes packet{2, 0, 0, std::uint8_t(count & 0xFF), std::uint8_t(count >> 8)};
    packet.push_back(frameChecksum(packet));
    return packet;
  }
  // A nonzero `damage` shifts only the check byte, so the data is right and yet the chunk has to
  // be refused.
  static Bytes chunk(std::uint8_t first, std::size_t size, int damage = 0) {
    Bytes bytes;
    for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(first + i));
    bytes.push_back(static_cast<std::uint8_t>(frameChecksum(bytes) + damage));
    return bytes;
  }

  DataReceived receive(ShortStr requestField = "N") {
    EXPECT_TRUE(link.openLine());
    // Both row counts are 0, which for one-byte items gives a single tab-separated row without
    // line ends.
    DataRequest request{{1, 0, 0}, requestField};
    return receiveData(link, files, request, observer);
  }

  MemoryFiles files;
  LinkObserver observer;
};

TEST_F(DataReceptionTest, TheAnnouncedBytesComeInChunksOfSixteenAtMost) {
  // The request field N sends no request packet, so the first byte written is already a chunk
  // request and the script counts from 1.
  serial.arrive(announcement(20), 5 * kTick, kTick);
  // The replies to the chunk requests; the first chunk comes damaged once.
  playScript(serial, {{1, {chunk(1, 16, 1), 2, 1}}, {2, {chunk(1, 16), 2, 1}}, {3, {chunk(17, 4), 2, 1}}});
  const DataReceived received = receive();
  ASSERT_TRUE(received.received()) << received.message.view();
  EXPECT_EQ(received.name, "DATA1.TXT");
  // The request for 16, its repeat (16 + 32), the request for 4, the end.
  EXPECT_EQ(serial.writtenBytes(), (Bytes{16, 48, 4, wire::kAcknowledge}));
  std::string expected;
  for (int i = 1; i <= 20; ++i) expected += (i > 1 ? "\t" : "") + std::to_string(i);
  EXPECT_EQ(files.files["DATA1.TXT"], expected);
}

TEST_F(DataReceptionTest, ARequestNumberIsSentUntilTheModuleAnswers) {
  // The first packet goes unanswered; the second is answered, then the
  // announcement follows.
  playScript(serial, {{12, {{0}}}, {12, {announcement(1), 20, 1}}, {13, {chunk(9, 1), 2, 1}}});
  // A request packet is six bytes: 12 written bytes mean two packets, and byte 13 asks for the
  // one-byte chunk.
  const DataReceived received = receive("300");
  ASSERT_TRUE(received.received());
  const Bytes sent = serial.writtenBytes();
  ASSERT_EQ(sent.size(), 14u);
  // 44, 1 is 300, low byte first. The check byte is the sum 1 + 232 + 0 + 44 + 1 = 278, cut to 22,
  // plus 1.
  EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 6), (Bytes{1, 232, 0, 44, 1, 23}));
  EXPECT_EQ(Bytes(sent.begin() + 12, sent.end()), (Bytes{1, wire::kAcknowledge}));
  EXPECT_EQ(files.files["DATA1.TXT"], "9");
}

TEST_F(DataReceptionTest, AnUnansweredRequestEndsSilentlyWhenAKeyComes) {
  pressKeyAt(500 * kTick);
  const DataReceived received = receive("1");
  EXPECT_EQ(received.end, DataReceived::End::kNotAnswered);
  EXPECT_TRUE(received.message.empty());
  EXPECT_TRUE(files.files.empty());
}

// The digit that opens the message tells the phase: 1 while the announcement is awaited, 2 once
// chunks are requested. The cases share `files`, so a file left by one would show in the next as
// well.
TEST_F(DataReceptionTest, AFailedReceptionLeavesNoFile) {
  struct Case {
    const char* what;
    std::function<void(FakeSerial&)> module;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no announcement", [](FakeSerial&) {}, "1 přenos přerušen"},
      {"an announcement of 0 bytes", [](FakeSerial& line) { line.arrive(announcement(0), kTick, kTick); },
       "1 přenos přerušen"},
      {"sixteen damaged chunks",
       [](FakeSerial& line) {
         line.arrive(announcement(4), kTick, kTick);
         ModuleScript script;
         // A chunk request is a single byte, so the keys 1 to 16 answer sixteen requests in a row,
         // the number after which the reception gives up.
         for (std::size_t k = 1; k <= 16; ++k) script.insert({k, {chunk(1, 4, 3), 2, 1}});
         playScript(line, script);
       },
       "2 přenos přerušen"},
      {"a chunk that breaks off",
       [](FakeSerial& line) {
         line.arrive(announcement(4), kTick, kTick);
         ModuleScript script;
         // Two bytes arrive where four and a check byte are due.
         for (std::size_t k = 1; k <= 16; ++k) script.insert({k, {{1, 2}, 2, 1}});
         playScript(line, script);
       },
       "2 přenos přerušen"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    FakeSerial line;
    ModuleLink oneLink(line, line);
    EXPECT_TRUE(oneLink.openLine());
    test.module(line);
    const DataReceived received = receiveData(oneLink, files, {{1, 0, 0}, "N"}, observer);
    EXPECT_EQ(received.end, DataReceived::End::kFailed);
    EXPECT_EQ(received.message, ShortStr(cp852::fromUtf8(test.message)));
    EXPECT_TRUE(files.files.empty());
  }
}

TEST_F(DataReceptionTest, AFileThatCannotBeWrittenIsReportedAndDeleted) {
  // The file can be made, but its text cannot be written.
  struct FailingLater : LinkObserver {
    MemoryFiles& files;
    explicit FailingLater(MemoryFiles& f) : files(f) {}
    // The file is made before progress begins and its text is written later, so turning failures
    // on here hits the writing and not the creation.
    void beginProgress(std::string_view, std::string_view, std::uint16_t, std::uint16_t) override {
      EXPECT_EQ(files.files.count("DATA1.TXT"), 1u);
      files.failWrites = "DATA1.TXT: No space left on device";
    }
  } failing(files);
  serial.arrive(announcement(2), kTick, kTick);
  playScript(serial, {{1, {chunk(1, 2), 2, 1}}});
  EXPECT_TRUE(link.openLine());
  const DataReceived received = receiveData(link, files, {{1, 0, 0}, "N"}, failing);
  EXPECT_EQ(received.end, DataReceived::End::kFileFailed);
  EXPECT_EQ(received.message, "DATA1.TXT: No space left on device");
  EXPECT_TRUE(files.files.empty());

  files.failWrites = "read-only directory";
  // No announcement is scripted this time, so kFileFailed instead of kFailed means that the file
  // is tried before the module is awaited.
  EXPECT_EQ(receive().end, DataReceived::End::kFileFailed);
}

TEST_F(DataReceptionTest, AllNamesTakenSendsNothing) {
  for (int n = 1; n <= 250; ++n) files.files["DATA" + std::to_string(n) + ".TXT"] = "";
  // The name is chosen before the request packet goes out, so a module is not asked for data that
  // has nowhere to go.
  const DataReceived received = receive("5");
  EXPECT_EQ(received.end, DataReceived::End::kNoFreeName);
  EXPECT_EQ(received.message, "nutno přejmenovat DATAn.TXT"_cp852);
  EXPECT_TRUE(serial.written.empty());
}

TEST_F(DataReceptionTest, AModuleThatAnnouncesLaterIsAwaitedWhenAskedTo) {
  serial.arrive(announcement(1), 2000 * kTick, kTick);
  playScript(serial, {{1, {chunk(4, 1), 2, 1}}});
  EXPECT_TRUE(link.openLine());
  // The third value asks for a longer wait, since this announcement comes only after 2000 ticks.
  DataRequest request{{1, 0, 0}, "N", true};
  EXPECT_TRUE(receiveData(link, files, request, observer).received());
  EXPECT_EQ(files.files["DATA1.TXT"], "4");

  // Until a key is waiting.
  pressKeyAt(now() + 1000 * kTick);
  // With no second announcement scripted, the key is what ends the wait, and that counts as a
  // failed reception.
  EXPECT_EQ(receiveData(link, files, request, observer).end, DataReceived::End::kFailed);
}

}  // namespace
