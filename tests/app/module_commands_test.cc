// The module link as the editor uses it: F9's download with its checksum and
// the Esc rule, the stepping that follows, and the two Tools commands, over
// a scripted line and a keyboard whose keys come at given moments.
#include "app/module_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "compiler/names/instruction_table.h"
#include "editor/editor.h"
#include "platform/cp852.h"
#include "platform/key_codes.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/fake_serial.h"
#include "platform/testing/memory_files.h"
#include "tests/link/module_script.h"
#include "tests/link/timed_console.h"
#include "ui/windows.h"

namespace {

// Key times are multiples of this tick, in nanoseconds as now() gives them.
constexpr std::int64_t kTick = TickTimer::kTickNs;

// One fake clock stands behind the line, the keyboard and the commands, so key times and module
// replies share a single time axis. A download test compiles first, since the replies depend on
// the block's length and sum, then loads the script and queues keys from now() on, and calls the
// command last, because that call runs the whole exchange.
class ModuleCommandsTest : public ::testing::Test {
 protected:
  ModuleCommandsTest() { serial.timeLimitNs = 600'000'000'000; }

  void openFile(const std::string& text) {
    // The file is stored under its bare name, while the recent list holds names padded with blanks
    // to 12 characters.
    files.files["A.TVX"] = text;
    recent.current().name = "A.TVX       ";
  }
  // F9 on the current file: true when the compile asks for the download.
  bool compile() {
    console.keyAt(now(), 0, scan::kF9);
    try {
      return editor.run() == EditorRequest::kDownload;
    } catch (const TimedConsole::ScriptExhausted&) {
      // Without a download request run() goes on asking for keys until the script has none left;
      // that exception is the sign of a failed compile.
      return false;
    }
  }
  // Entries count from 1. The reference is into the last compile, so take it only after compile()
  // has succeeded.
  const Block& firstBlock() { return editor.lastCompile().blocks.entries[1]; }
  // A module that takes the first block and then reports `checksum`; the
  // count of bytes the system has sent by then.
  std::size_t moduleTakesTheBlock(std::uint16_t checksum, ModuleScript& script) {
    const std::size_t end = takeBlock(script, 0, static_cast<std::uint16_t>(firstBlock().end - firstBlock().start));
    // The sum goes out low byte first, once the system has sent `end` bytes: 0x1234 travels as
    // 0x34, 0x12.
    script.insert({end, {{std::uint8_t(checksum & 0xFF), std::uint8_t(checksum >> 8)}, 20, 1}});
    return end;
  }
  void moduleTakesTheBlock(std::uint16_t checksum) {
    ModuleScript script;
    moduleTakesTheBlock(checksum, script);
    playScript(serial, script);
  }
  // Takes the row first, whereas cell() takes the column first: row(25, 2, n) starts at cell(2,
  // 25).
  std::string row(int r, int column = 1, int count = 80) { return console.screen().text(r, column, count); }
  std::int64_t now() { return serial.monotonicNs(); }

  FakeClock clock;
  FakeSerial serial{&clock};
  TimedConsole console{serial};
  MemoryFiles files;
  Config config;
  RecentFiles recent;
  InstructionTable table;
  // The toolkit shows the editor's status line, so it is built after it.
  Editor editor{console, ui, files, clock, config, recent, table};
  // The editor has already been given a reference to this object, which is valid to bind before
  // construction but not to use until here.
  UiContext ui{console, config.czechInput, editor.statusLine()};
  LinkOptions options{"", nullptr, &serial, &serial};
  ModuleCommands commands{ui, editor, files, clock, config, recent, options};
};

TEST_F(ModuleCommandsTest, TheDownloadEndsInTheEditorWhenTheChecksumMatches) {
  openFile("X=1\r\nY=2\r\n");
  ASSERT_TRUE(compile());
  // Reporting the block's own sum makes the comparison succeed.
  moduleTakesTheBlock(firstBlock().sum);
  EXPECT_EQ(commands.download(), Resume::kReturnToEditor);
  EXPECT_NE(row(10, 29, 23).find("ODESLÁNÍ DAT"_cp852), std::string::npos);
  EXPECT_EQ(row(25, 2, 33), "Na COM1 připoj modul a resetuj ho"_cp852);
  EXPECT_NE(console.screen().cell(2, 25).bg, kRed);
  EXPECT_EQ(serial.writtenBytes()[0], 2);
  // Equal counts show that the line was given back as often as it was taken.
  EXPECT_EQ(serial.releases, serial.acquires);
}

TEST_F(ModuleCommandsTest, AFailureIsShownOnTheStatusLine) {
  openFile("X=1\r\n");
  ASSERT_TRUE(compile());
  // One more than the true sum differs from it in every case; the cast wraps 65535 to 0.
  moduleTakesTheBlock(static_cast<std::uint16_t>(firstBlock().sum + 1));
  commands.download();
  EXPECT_EQ(row(25, 2, 23), "chybný kontrolní součet"_cp852);
  EXPECT_EQ(console.screen().cell(2, 25).bg, kRed);

  // Forget the bytes of the first download, so that the last check speaks only of the one whose
  // port fails to open.
  serial.written.clear();
  serial.openError = "/dev/ttyS0: port používá jiný program";
  commands.download();
  EXPECT_EQ(row(25, 2, 37), "/dev/ttyS0: port používá jiný program"_cp852);
  EXPECT_TRUE(serial.written.empty());
}

TEST_F(ModuleCommandsTest, AKeyEndsTheWaitForAModule) {
  openFile("X=1\r\n");
  ASSERT_TRUE(compile());
  // With no echo and no script nothing answers, so the wait lasts until the key.
  serial.echo = false;
  console.keyAt(now() + 500 * kTick, 'x');
  commands.download();
  EXPECT_EQ(row(25, 2, 28), "4 přenos přerušen uživatelem"_cp852);
  EXPECT_FALSE(console.keysLeft());

  // Esc gives the download up without a word.
  showStatusLine(ui, "");
  // The prompt reappears on the cleared line and stays there after Esc, not in red.
  console.keyAt(now() + 500 * kTick, key::kEsc);
  commands.download();
  EXPECT_EQ(row(25, 2, 33), "Na COM1 připoj modul a resetuj ho"_cp852);
  EXPECT_NE(console.screen().cell(2, 25).bg, kRed);
}

TEST_F(ModuleCommandsTest, EscWhileWaitingForTheModuleStillStepsAProgramWithSteppingPoints) {
  openFile("A=1\r\n!2\r\nA=A+1\r\nB=A\r\n");
  ASSERT_TRUE(compile());
  serial.echo = false;
  // The first Esc ends the wait for the module, the second the stepping that follows it.
  console.keyAt(now() + 500 * kTick, key::kEsc);
  console.keyAt(now() + 2000 * kTick, key::kEsc);
  commands.download();
  EXPECT_EQ(row(25, 2, 42), "MEZERA:další krok  šipky:formát  ESC:konec"_cp852);
  // No stop has arrived, so the variable stands without a value.
  EXPECT_EQ(row(4, 50, 11), "         A=");
  EXPECT_FALSE(console.keysLeft());
}

TEST_F(ModuleCommandsTest, SteppingShowsTheStoppedLineAndKeepsTheFormatsInTheSettings) {
  openFile("A=1\r\n!2\r\nA=A+1\r\nB=A\r\n");
  ASSERT_TRUE(compile());
  const TraceTable& trace = editor.lastCompile().trace;
  ASSERT_EQ(trace.count, 2);
  const std::uint16_t second = trace.entries[2].address;
  Bytes stop;
  // Sixteen words, low byte first, with the values 1 to 16, then the address of the stop: 34 bytes
  // in all.
  for (int k = 0; k < 16; ++k) stop.insert(stop.end(), {std::uint8_t(k + 1), 0});
  stop.insert(stop.end(), {std::uint8_t(second & 0xFF), std::uint8_t(second >> 8)});
  // After the checksum the module stops at the second point.
  ModuleScript script;
  // The call puts the checksum reply in before the stop is inserted. Both wait for the same count
  // of sent bytes, so the stop needs nothing more from the system.
  script.insert({moduleTakesTheBlock(firstBlock().sum, script), {stop, 300, 1}});
  playScript(serial, script);
  const std::int64_t start = now();
  console.keyAt(start + 1500 * kTick, 0, scan::kRight);
  console.keyAt(start + 1600 * kTick, 0, scan::kDown);
  console.keyAt(start + 1700 * kTick, 0, scan::kLeft);
  console.keyAt(start + 1800 * kTick, key::kEsc);
  commands.download();
  // Right turns the first letter to b, Down moves to the second, Left turns that one to d; the
  // other fourteen stay a.
  EXPECT_EQ(config.stepTypes, "bdaaaaaaaaaaaaaa");
  // The stopped line, line 3 of the text, stands highlighted in row 5.
  EXPECT_EQ(row(5, 1, 3), "B=A");
  EXPECT_EQ(console.screen().cell(1, 5).bg, kBrown);
  EXPECT_EQ(editor.view().cursorLine, 3);
  EXPECT_EQ(row(4, 50, 29).substr(0, 29), "         A=%00000000 00000001");
  EXPECT_EQ(serial.releases, serial.acquires);
}

TEST_F(ModuleCommandsTest, TheReceivedDataFileBecomesTheCurrentFile) {
  openFile("X=1\r\n");
  config.requestField = "4";
  config.itemsFirstRow = 2;
  // Enter in the first field of the layout dialog starts the reception.
  console.keyAt(0, key::kEnter);
  Bytes announcement{2, 0, 0, 3, 0};
  // The checksum covers the five bytes before it and is computed before it is appended.
  announcement.push_back(frameChecksum(announcement));
  Bytes data{10, 20, 30};
  data.push_back(frameChecksum(data));
  playScript(serial, {{6, {{0}, 2}}, {6, {announcement, 20, 1}}, {7, {data, 2, 1}}});
  EXPECT_EQ(commands.receiveDataCommand(), Resume::kLoadingPoint);
  // Two items fill the first row, so the line breaks after 20 and 30 stands alone.
  EXPECT_EQ(files.files["DATA1.TXT"], "10\t20\r\n30\r\n");
  EXPECT_EQ(recent.current().name, "DATA1.TXT   ");
  // The received file moves to the front and pushes the source to the next place.
  EXPECT_EQ(recent.entries[1].name, "A.TVX       ");
  EXPECT_EQ(serial.releases, serial.acquires);
}

TEST_F(ModuleCommandsTest, AFailedReceptionStaysWithTheText) {
  openFile("X=1\r\n");
  // Enter starts the reception, but no reply is scripted, so it fails.
  console.keyAt(0, key::kEnter);
  EXPECT_EQ(commands.receiveDataCommand(), Resume::kReturnToEditor);
  EXPECT_EQ(row(25, 2, 17), "1 přenos přerušen"_cp852);
  EXPECT_TRUE(files.files.count("DATA1.TXT") == 0);
  EXPECT_EQ(recent.current().name, "A.TVX       ");
}

TEST_F(ModuleCommandsTest, TheValueReceptionRunsUntilEsc) {
  console.keyAt(0, key::kEnter);
  // Nothing arrives in these 11 seconds, so the window still reports no signal when Esc closes the
  // reception.
  console.keyAt(11'000'000'000, key::kEsc);
  EXPECT_EQ(commands.receiveValueCommand(), Resume::kReturnToEditor);
  EXPECT_EQ(row(5, 26, 15), " Příjem hodnoty"_cp852);
  EXPECT_EQ(row(9, 30, 14), "není signál   "_cp852);
}

}  // namespace
