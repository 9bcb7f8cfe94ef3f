// Whatever the line delivers, the module link's operations end: noise at
// random moments, in the middle of every exchange, never hangs an operation
// that a key can end, and never crashes one.
#include <gtest/gtest.h>

#include <random>

#include "link/data_reception.h"
#include "link/download.h"
#include "link/stepping.h"
#include "link_ui_fixture.h"
#include "module_script.h"
#include "platform/key_codes.h"
#include "platform/testing/memory_files.h"

namespace {

class NoiseTest : public LinkUiTest {
 protected:
  // Random bytes at random moments for `seconds`, some of them in bursts.
  static void noise(FakeSerial& line, unsigned seed, int seconds) {
    std::mt19937 random(seed);
    std::int64_t at = 0;
    while (at < seconds * 1'000'000'000LL) {
      at += std::uniform_int_distribution<std::int64_t>(0, 40)(random) * kTick;
      const int burst = std::uniform_int_distribution<int>(1, 20)(random);
      for (int i = 0; i < burst; ++i) {
        line.arrive({static_cast<std::uint8_t>(random())}, at);
        at += kTick;
      }
    }
  }
  static constexpr int kSeeds = 40;
};

TEST_F(NoiseTest, TheDownloadEndsAfterAKey) {
  for (unsigned seed = 1; seed <= kSeeds; ++seed) {
    SCOPED_TRACE(seed);
    FakeClock clockHere;
    FakeSerial line(&clockHere);
    TimedConsole keys(line);
    ModuleLink here(line, line, [&keys] { return keys.keyPressed(); });
    noise(line, seed, 60);
    keys.keyAt(3'000'000'000, key::kEsc);
    MemoryFiles files;
    files.files["tvx_2.tmp"] = std::string(2000, '\x11');
    ReadResult opened;
    std::unique_ptr<FileReader> code = files.open("tvx_2.tmp", opened);
    DownloadPlan plan;
    plan.blocks[0] = {0, 2000, 1, 0x1234};
    ModuleValues values{};
    LinkObserver quiet;
    EXPECT_TRUE(here.openLine());
    const DownloadResult result = downloadProgram(here, values, plan, *code, clockHere, quiet);
    EXPECT_LT(line.monotonicNs(), 10'000'000'000);
    if (result.sent()) {
      EXPECT_EQ(values[0], 0x1234);
    }
  }
}

TEST_F(NoiseTest, TheDataReceptionEndsAfterAKey) {
  for (unsigned seed = 1; seed <= kSeeds; ++seed) {
    SCOPED_TRACE(seed);
    FakeSerial line;
    // A line that never falls quiet keeps the announcement awaited until a
    // key; the chunks that follow a chance announcement fail on their own.
    ModuleLink here(line, line, [&line] { return line.monotonicNs() >= 10'000'000'000; });
    noise(line, seed, 120);
    MemoryFiles files;
    LinkObserver quiet;
    EXPECT_TRUE(here.openLine());
    const DataReceived received = receiveData(here, files, {{2, 3, 5}, "N"}, quiet);
    EXPECT_LT(line.monotonicNs(), 30'000'000'000);
    EXPECT_EQ(files.files.size(), received.received() ? 1u : 0u);
  }
}

TEST_F(NoiseTest, SteppingEndsAtEsc) {
  struct NoView : SteppingView {
    void drawText() override {}
    void showLine(std::uint16_t) override {}
  } view;
  for (unsigned seed = 1; seed <= kSeeds; ++seed) {
    SCOPED_TRACE(seed);
    FakeSerial line;
    TimedConsole keys(line);
    ModuleLink here(line, line, [&keys] { return keys.keyPressed(); });
    UiContext screen{keys, czechInput, status};
    noise(line, seed, 30);
    keys.keyAt(2'000'000'000, ' ');
    keys.keyAt(4'000'000'000, 0, 77);
    keys.keyAt(6'000'000'000, key::kEsc);
    keys.keyAt(6'100'000'000, key::kEsc);
    ShortStr types = "abcdabcdabcdabcd";
    WatchWindow watch(screen, {"A", "B"}, types);
    ModuleValues values{};
    EXPECT_TRUE(here.openLine());
    try {
      runStepping(screen, here, values, {{0x1111, 0}, {0x2222, 1}}, watch, view);
    } catch (const TimedConsole::ScriptExhausted&) {
    }
    EXPECT_LT(line.monotonicNs(), 8'000'000'000);
  }
}

}  // namespace
