/*
 * Checks how program code is sent to a module, first one block at a time and then as a whole plan
 * of blocks with a checksum at the end. A test scripts the module's answers by the count of bytes
 * written, makes a code file with a known pattern, runs the download and compares the bytes on the
 * line, the result and what the observer was told. A block is a six-byte command packet followed
 * by chunks whose sizes the module picks in its answers. Script keys are therefore sums of 6 and
 * the chunk sizes plus one check byte each. Playing a script starts its count anew, so tests that
 * run several downloads clear the recorded bytes along with it.
 */
#include "link/download.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "link_fixture.h"
#include "module_script.h"
#include "platform/cp852.h"
#include "platform/testing/memory_files.h"

namespace {

// Keeps what a download reports. Nothing is reset between downloads, so the lists of a test with
// two blocks hold both in order.
class RecordingObserver : public LinkObserver {
 public:
  void beginProgress(std::string_view title, std::string_view, std::uint16_t total, std::uint16_t) override {
    titles.emplace_back(title);
    totals.push_back(total);
  }
  void reportProgress(std::uint16_t done) override { updates.push_back(done); }
  void moduleAnswered() override { ++answers; }

  std::vector<std::string> titles;
  std::vector<std::uint16_t> totals, updates;
  int answers = 0;
};

class DownloadTest : public LinkTest {
 protected:
  // The code file holds `size` bytes 0, 1, 2 ... (wrapping).
  FileReader& codeFile(std::size_t size) {
    // Byte i is i * 7 + 3 cut to 8 bits: 3, 10, 17, and at i = 37 it is 262 - 256 = 6. The pattern
    // repeats only after 256 bytes, so a chunk read from a slightly wrong offset shows up.
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>(i * 7 + 3);
    files.files["tvx_2.tmp"] = bytes;
    ReadResult result;
    // The reader is kept in the fixture because the caller gets only a reference; the next call
    // replaces it and ends that reference.
    reader = files.open("tvx_2.tmp", result);
    return *reader;
  }
  static std::uint8_t codeByte(std::size_t i) { return static_cast<std::uint8_t>(i * 7 + 3); }

  // What the system sent after the command packet, without the check bytes
  // of chunks of `chunk` bytes.
  Bytes chunkBytesSent(std::size_t from, std::size_t chunk) const {
    Bytes sent = serial.writtenBytes();
    Bytes code;
    for (std::size_t i = from; i < sent.size(); ++i) {
      // The last of each chunk + 1 bytes is the check byte. From 6 with chunks of 4, the bytes at
      // 10 and 15 are left out.
      if ((i - from) % (chunk + 1) != chunk) code.push_back(sent[i]);
    }
    return code;
  }

  // Makes a new code file and reader per call, so each download reads from offset 0 again.
  BlockFailure download(std::uint16_t address, std::uint16_t count, std::size_t fileSize) {
    EXPECT_TRUE(link.openLine());
    return downloadBlock(link, codeFile(fileSize), address, count, observer);
  }

  MemoryFiles files;
  std::unique_ptr<FileReader> reader;
  RecordingObserver observer;
};

TEST_F(DownloadTest, ABlockGoesOutInTheChunksTheModuleAsksFor) {
  ModuleScript script;
  // This gives answers after 6, 23, 40 and 45 bytes: 16, 16, 4 and finally 80.
  takeBlock(script, 0, 36);
  playScript(serial, script);
  ASSERT_EQ(download(256, 36, 36), BlockFailure::kNone);

  const Bytes sent = serial.writtenBytes();
  // Address 256 is 0, 1 and count 36 is 36, 0, low byte first. The check byte is the sum 39 plus
  // 1.
  EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 6), (Bytes{2, 0, 1, 36, 0, 40}));
  // 16, 16 and 4 bytes, each with its check byte.
  ASSERT_EQ(sent.size(), 6u + 17 + 17 + 5);
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(sent[6 + i], codeByte(i));
    sum = static_cast<std::uint8_t>(sum + codeByte(i));
  }
  // The first chunk lies at 6 to 21, with its check byte at 22: the sum of the code bytes plus 1,
  // cut to 8 bits.
  EXPECT_EQ(sent[22], static_cast<std::uint8_t>(sum + 1));
  // The third chunk starts after two chunks of 17, at 40, so its fourth and last code byte is at
  // 43.
  EXPECT_EQ(sent[6 + 34 + 3], codeByte(35));
  EXPECT_EQ(observer.titles, std::vector<std::string>{std::string("ODESLÁNÍ DAT"_cp852)});
  EXPECT_EQ(observer.totals, std::vector<std::uint16_t>{36});
  EXPECT_EQ(observer.updates, (std::vector<std::uint16_t>{16, 32, 36}));
  // Only the answer to the command packet is reported this way, not the later answers to chunks.
  EXPECT_EQ(observer.answers, 1);
}

TEST_F(DownloadTest, TheModuleMayEndABlockWithTheChunkSizeZero) {
  // After 6 + 5 + 5 = 16 bytes all eight code bytes are out, so a 0 there is as good as 80. The
  // same 0 while bytes remain is an early end.
  ModuleScript script{{6, {{4}}}, {11, {{4}}}, {16, {{0}}}};
  playScript(serial, script);
  EXPECT_EQ(download(0, 8, 8), BlockFailure::kNone);
  EXPECT_EQ(chunkBytesSent(6, 4), (Bytes{codeByte(0), codeByte(1), codeByte(2), codeByte(3), codeByte(4), codeByte(5),
                                         codeByte(6), codeByte(7)}));
}

TEST_F(DownloadTest, AnswersToTheCommandAndToAChunk) {
  struct Case {
    const char* what;
    std::uint16_t count;  // from a file of 40 bytes
    ModuleScript script;
    BlockFailure failure;
    std::size_t written;
  };
  // `written` shows where the download stopped: 6 is the command packet alone, 23 adds a chunk of
  // 16 and 28 one of 4. After the first 16 of 20 bytes only 4 remain, so asking for 16 again is
  // too large. 80 is refused as a first size even for 200 bytes, but skipped when it comes after a
  // chunk with code still to go. The skipped values include 17 and 32, which lie between the sizes
  // up to 16 and the repeat requests from 33 on, and the neighbours of 80.
  const std::vector<Case> cases = {
      {"a size beyond what remains after the chunk", 20, {{6, {{16}}}, {23, {{16}}}}, BlockFailure::kTooLarge, 23},
      {"a first size beyond the block", 10, {{6, {{11}}}}, BlockFailure::kTooLarge, 6},
      {"80 to the command packet is no size", 20, {{6, {{80}}}}, BlockFailure::kTooLarge, 6},
      {"80 to the command packet of a long block", 200, {{6, {{80}}}}, BlockFailure::kTooLarge, 6},
      {"ended early", 20, {{6, {{16}}}, {23, {{0}}}}, BlockFailure::kEndedEarly, 23},
      {"80 before the last chunk is passed over",
       20,
       {{6, {{16}}}, {23, {{80}, 10}}, {23, {{4}, 20}}, {28, {{80}}}},
       BlockFailure::kNone,
       28},
      {"other bytes are passed over",
       20,
       {{6, {{16}}}, {23, {{17, 32, 49, 79, 81, 255}, 1, 1}}, {23, {{4}, 20}}, {28, {{80}}}},
       BlockFailure::kNone,
       28},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    serial.written.clear();
    playScript(serial, test.script);
    EXPECT_EQ(download(100, test.count, 40), test.failure);
    EXPECT_EQ(serial.written.size(), test.written);
  }
}

TEST_F(DownloadTest, ARepeatRequestSendsTheChunkAgainSixteenTimesAtMost) {
  ModuleScript script{{6, {{4}}}};
  // 40 is the size 4 plus 32, which asks for the same chunk again. One sending is four code bytes
  // and a check byte, so the answers fall due 5 bytes apart.
  for (std::size_t k = 1; k <= 16; ++k) script.insert({6 + 5 * k, {{40}}});
  playScript(serial, script);
  EXPECT_EQ(download(0, 8, 8), BlockFailure::kNoAnswer);
  // The first chunk sixteen times over, the same bytes each time.
  ASSERT_EQ(serial.written.size(), 6u + 16 * 5);
  const Bytes sent = serial.writtenBytes();
  for (std::size_t k = 0; k < 16; ++k) {
    EXPECT_EQ(Bytes(sent.begin() + 6 + 5 * k, sent.begin() + 11 + 5 * k), Bytes(sent.begin() + 6, sent.begin() + 11));
  }

  // Fifteen repeats and then the answer go through.
  serial.written.clear();
  // The sixteenth sending ends at 6 + 80 = 86. Its repeat request has to be erased first, since a
  // multimap would keep both answers there. The 4 then asks for the second chunk, which ends at
  // 91.
  script.erase(6 + 5 * 16);
  script.insert({6 + 5 * 16, {{4}}});
  script.insert({6 + 5 * 17, {{80}}});
  playScript(serial, script);
  EXPECT_EQ(download(0, 8, 8), BlockFailure::kNone);
}

TEST_F(DownloadTest, AMissingAnswerIsAwaitedSixteenTimesWithoutSendingAgain) {
  playScript(serial, {{6, {{4}}}});
  const std::int64_t start = now();
  EXPECT_EQ(download(0, 8, 8), BlockFailure::kNoAnswer);
  EXPECT_EQ(serial.written.size(), 6u + 5);
  // The chunk goes out once, and then sixteen waits of 80 ticks each pass before the download
  // gives up.
  EXPECT_EQ(now() - serial.written.back().atNs, 16 * 80 * kTick);
  EXPECT_GT(now(), start);
}

TEST_F(DownloadTest, ACodeFileThatEndsTooSoonEndsTheBlock) {
  playScript(serial, {{6, {{16}}}});
  // The file holds 10 bytes and the module asks for 16. The ten that could be read are not sent
  // either, so only the command packet is on the line.
  EXPECT_EQ(download(0, 20, 10), BlockFailure::kEndedEarly);
  EXPECT_EQ(serial.written.size(), 6u);
}

TEST_F(DownloadTest, AKeyEndsTheWaitForAModuleAndStopsAChunk) {
  // No module: the command packet goes out again and again until the key.
  serial.echo = false;
  pressKeyAt(1000 * kTick);
  EXPECT_EQ(download(0, 8, 8), BlockFailure::kByUser);
  EXPECT_GE(now(), 1000 * kTick);
  EXPECT_LT(now(), 1100 * kTick);
  // The key is acted on between packets, so the count stays a multiple of six. Without an echo
  // each byte costs 11 ticks and a packet 66, which keeps the end below tick 1100.
  EXPECT_EQ(serial.written.size() % 6, 0u);
  EXPECT_GT(serial.written.size(), 6u);
  EXPECT_EQ(observer.answers, 0);

  // A key while a chunk goes out: its check byte is not sent.
  serial.echo = true;
  serial.echoDelayNs = kTick;
  serial.written.clear();
  playScript(serial, {{6, {{4}, 2}}});
  // The packet goes out from tick 11 on, the chunk from tick 19.
  pressKeyAt(now() + 21 * kTick);
  // Setting a new key time replaced the old one, so the key of the first half no longer counts as
  // waiting.
  EXPECT_EQ(download(0, 8, 8), BlockFailure::kByUser);
  EXPECT_EQ(serial.written.size(), 6u + 4);
}

TEST_F(DownloadTest, ALineThatNeverStopsTalkingLetsAKeyEndTheBlock) {
  // 0x77 is neither a size nor a repeat request nor 80, so these bytes are passed over. At 2 ticks
  // apart they last about 10000 ticks, and the key has to be noticed while they still come.
  playScript(serial, {{6, {{4}}}, {11, {Bytes(5000, 0x77), 1, 2}}});
  pressKeyAt(300 * kTick);
  EXPECT_EQ(download(0, 8, 8), BlockFailure::kByUser);
  EXPECT_LT(now(), 310 * kTick);
}

TEST(BlockFailureMessage, NamesTheCodeAndTheCause) {
  EXPECT_EQ(blockFailureMessage(BlockFailure::kEndedEarly), "1 přenos přerušen -chybná odpověď"_cp852);
  EXPECT_EQ(blockFailureMessage(BlockFailure::kTooLarge), "3 přenos přerušen -chybná odpověď"_cp852);
  EXPECT_EQ(blockFailureMessage(BlockFailure::kByUser), "4 přenos přerušen uživatelem"_cp852);
}

class DownloadProgramTest : public DownloadTest {
 protected:
  DownloadResult run(const DownloadPlan& plan, std::size_t fileSize) {
    EXPECT_TRUE(link.openLine());
    return downloadProgram(link, values, plan, codeFile(fileSize), clock, observer);
  }
  // Low byte first, the order in which the module sends its checksum.
  static Bytes word(std::uint16_t value) { return {std::uint8_t(value & 0xFF), std::uint8_t(value >> 8)}; }

  ModuleValues values{};
};

TEST_F(DownloadProgramTest, ABlockNotSentIsReadPastInTheCodeFile) {
  DownloadPlan plan;
  plan.blocks[0] = {0, 30, 2, 0};  // a send flag other than 1: no checksum
  plan.blocks[1] = {1000, 1010, 0, 0};
  // A block is start address, end address, send flag and checksum. The end is exclusive: 2000 to
  // 2005 is five bytes, found at offset 30 + 10 = 40 because the unsent block's ten bytes still
  // stand in the file. This block has the flag 1, yet the script gives no checksum and the
  // download succeeds: only the first block's is awaited.
  plan.blocks[2] = {2000, 2005, 1, 0};
  ModuleScript script;
  // The returned count, 6 + 17 + 15 = 38, is where the third block's packet starts.
  const std::size_t afterFirst = takeBlock(script, 0, 30);
  takeBlock(script, afterFirst, 5);
  playScript(serial, script);
  ASSERT_TRUE(run(plan, 45).sent());
  const Bytes sent = serial.writtenBytes();
  // The third block's command packet, then its bytes from offset 40 on.
  EXPECT_EQ(Bytes(sent.begin() + afterFirst, sent.begin() + afterFirst + 5), (Bytes{2, 208, 7, 5, 0}));
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(sent[afterFirst + 6 + i], codeByte(40 + i)) << i;
  EXPECT_EQ(observer.totals, (std::vector<std::uint16_t>{30, 5}));
}

TEST_F(DownloadProgramTest, AFailedBlockEndsTheDownload) {
  DownloadPlan plan;
  plan.blocks[0] = {0, 8, 1, 0};
  plan.blocks[1] = {100, 108, 1, 0};
  playScript(serial, {{6, {{4}}}, {11, {{0}}}});
  const DownloadResult result = run(plan, 16);
  EXPECT_EQ(result.end, DownloadResult::End::kBlockFailed);
  EXPECT_EQ(result.failure, BlockFailure::kEndedEarly);
  EXPECT_EQ(result.message, "1 přenos přerušen -chybná odpověď"_cp852);
  // 6 + 5 bytes: the second block's command packet does not go out after the first has failed.
  EXPECT_EQ(serial.written.size(), 11u);
}

TEST_F(DownloadProgramTest, TheModulesChecksumIsHeldAgainstTheFirstBlocksSum) {
  struct Case {
    const char* what;
    bool dataProgram;
    std::uint16_t reported;
    bool accepted;
  };
  constexpr std::uint16_t kSum = 0x5A5A;
  // For a DATA program the sum is expected 0x3000 lower: 0x5A5A - 0x3000 = 0x2A5A is accepted
  // there and refused otherwise.
  const std::vector<Case> cases = {
      {"the same sum", false, kSum, true},
      {"one more", false, kSum + 1, false},
      {"a DATA program: 0x3000 less", true, kSum - 0x3000, true},
      {"a DATA program: 0x1000 more", true, kSum + 0x1000, false},
      {"0x3000 less otherwise", false, kSum - 0x3000, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    serial.written.clear();
    DownloadPlan plan;
    plan.blocks[0] = {0, 20, 1, kSum};
    plan.firstStatementIsData = test.dataProgram;
    ModuleScript script;
    const std::size_t end = takeBlock(script, 0, 20);
    // The answer 80 already stands under the same key; the 30 ticks let the checksum follow it.
    script.insert({end, {word(test.reported), 30, 1}});
    playScript(serial, script);
    const DownloadResult result = run(plan, 20);
    EXPECT_EQ(result.sent(), test.accepted);
    // The reported sum is stored even when it is refused.
    EXPECT_EQ(values[0], test.reported);
    if (!test.accepted) {
      EXPECT_EQ(result.end, DownloadResult::End::kBadChecksum);
      EXPECT_EQ(result.message, "chybný kontrolní součet"_cp852);
    }
  }
}

TEST_F(DownloadProgramTest, TheChecksumIsAwaitedLongerForALongerBlock) {
  // End address 8500: until the seconds have moved on by 4, across the minute.
  clock.set({2026, 1, 2, 10, 0, 58, 0, 5});
  DownloadPlan plan;
  plan.blocks[0] = {0, 8500, 1, 1};
  ModuleScript script;
  const std::size_t end = takeBlock(script, 0, 8500);
  playScript(serial, script);
  const DownloadResult result = run(plan, 8500);
  // A checksum that does not come ends the same way as a wrong one. The seconds go from 58 over 60
  // to 2, so the wait must not compare them as plainly rising numbers.
  EXPECT_EQ(result.end, DownloadResult::End::kBadChecksum);
  EXPECT_EQ(clock.now().second, 2);
  EXPECT_EQ(serial.written.size(), end);

  // A checksum that comes late within the wait is taken: the wait for a
  // block up to address 4000 lasts two seconds at least.
  serial.written.clear();
  plan.blocks[0] = {0, 4000, 1, 7};
  script.clear();
  // takeBlock fills the script while the argument is worked out, and its result is the key under
  // which the checksum is added.
  script.insert({takeBlock(script, 0, 4000), {word(7), 2300, 1}});
  playScript(serial, script);
  EXPECT_TRUE(run(plan, 4000).sent());
}

}  // namespace
