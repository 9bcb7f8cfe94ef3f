/*
 * Runs the whole application over a fake clock, a fake console and files in memory, and checks
 * what it draws, writes and returns. A test fills the files, builds the application, calls
 * startUp, queues keys and calls run. A key queued before startUp only ends the title wait, so
 * keys meant for the editor come after it. run returns a status when the program quits. If the
 * keys run out first it throws ScriptExhausted, and the same application can then be given more
 * keys and run again.
 */
#include "app/application.h"

#include <gtest/gtest.h>

#include "platform/cp852.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/fake_console.h"
#include "platform/testing/memory_files.h"

namespace {

constexpr std::uint8_t kAltF4 = 107;

struct ApplicationTest : ::testing::Test {
  FakeClock clock;
  FakeConsole console{&clock};
  MemoryFiles files;

  // Alt+F4 alone is enough only while nothing is unsaved. With a change in the text the program
  // asks a question first, and the script would run out there.
  ExitStatus runUntilExit(Application& app) {
    console.extended(kAltF4);
    return app.run();
  }
  // The count is checked first because operator[] would create the file. The marker keeps a
  // missing file apart from an empty one.
  std::string ini() { return files.files.count("tovak.ini") ? files.files["tovak.ini"] : "<missing>"; }
};

}  // namespace

TEST_F(ApplicationTest, DrawsTheFrameAndTheTitleThenWaitsAboutTwoSeconds) {
  Application app(console, files, clock);
  app.startUp(std::nullopt);
  const Screen& screen = console.screen();
  // In CP852 an accented letter is one byte, so the 31 bytes of the bar and 49 blanks make up the
  // 80 columns.
  EXPECT_EQ(screen.text(1), std::string(" Soubor    nÁstroje    Nápověda"_cp852) + std::string(49, ' '));
  EXPECT_EQ(screen.cell(2, 1), (Cell{'S', kWhite, kCyan}));
  EXPECT_EQ(screen.cell(40, 25).bg, kCyan);
  EXPECT_EQ(screen.cell(40, 3).bg, kLightGrey);
  EXPECT_EQ(screen.text(8, 20, 40), "         TOVAK BASIC verze 6.10         ");
  EXPECT_EQ(screen.text(9, 20, 40), "  Editor programovatelných modulů TOVAK "_cp852);
  EXPECT_EQ(screen.text(7, 19, 2), "╔═"_cp852);
  EXPECT_EQ(screen.cell(25, 8), (Cell{' ', kWhite, kLightGrey}));
  // While the title waits, the cursor stands in the corner, not in the box.
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_GE(clock.monotonicMs(), 1000);
  EXPECT_LE(clock.monotonicMs(), 2000);
}

TEST_F(ApplicationTest, AKeyEndsTheTitleWaitAndIsThrownAway) {
  console.extended(kAltF4);  // an extended key: both of its codes go
  Application app(console, files, clock);
  app.startUp(std::nullopt);
  EXPECT_TRUE(console.scriptEmpty());
  // The clock has not moved, so it was the key and not the time that ended the wait.
  EXPECT_EQ(clock.monotonicMs(), 0);
  // Starting up writes no settings; they are written on the way out.
  EXPECT_EQ(ini(), "<missing>");
}

TEST_F(ApplicationTest, ShutDownWritesTheSettingsAndRemovesTheClipboard) {
  files.files["tovak.ini"] =
      "2,,3,4,5,7\r\nTXT8 ,TVX12,\r\nabc\r\nB.TVX       1,2,0\r\nC.TVX       3,4,1\r\n"
      "D.TVX       5,6,2\r\nsteptyps=abcdabcdabcdabcd\r\n";
  files.files["tovak.tmp"] = "clip";
  files.files["D.TVX"] =
      "0123456789\r\n0123456789\r\n0123456789\r\n0123456789\r\n0123456789\r\n"
      "0123456789\r\n0123456789\r\n0123456789\r\n";
  Application app(console, files, clock);
  app.startUp("d.tvx");
  ExitStatus status = runUntilExit(app);
  EXPECT_EQ(status.code, 0);
  // The file opened moves from third place to the first with its position, and the other two keep
  // their order.
  EXPECT_EQ(ini(),
            "2,,3,4,5,7\r\nTXT8 ,TVX12,\r\nabc\r\nD.TVX       5,6,2\r\nB.TVX       1,2,0\r\nC.TVX       3,4,1\r\n"
            "steptyps=abcdabcdabcdabcd\r\n");
  EXPECT_EQ(files.files.count("tovak.tmp"), 0u);
  // The screen is left black for the terminal to be handed back.
  EXPECT_EQ(console.screen().cell(1, 1).bg, kBlack);
}

TEST_F(ApplicationTest, AFailedWriteEndsWithTheReason) {
  files.failWrites = "disk full";
  Application app(console, files, clock);
  app.startUp(std::nullopt);
  ExitStatus status = runUntilExit(app);
  EXPECT_EQ(status.code, 1);
  EXPECT_NE(status.message.find("tovak.ini"), std::string::npos);
  EXPECT_NE(status.message.find("disk full"), std::string::npos);
}

TEST_F(ApplicationTest, TitleFollowsTheCzechMode) {
  // The empty second field turns the accents off. Without a settings file, as in the first test,
  // they are on.
  files.files["tovak.ini"] = "1,,1,4,1,N\r\n";
  Application app(console, files, clock);
  app.startUp(std::nullopt);
  EXPECT_EQ(console.screen().text(1, 1, 31), " Soubor    nAstroje    Napoveda");
  EXPECT_EQ(console.screen().text(9, 20, 40), "  Editor programovatelnych modulu TOVAK ");
}

TEST_F(ApplicationTest, AFileThatCannotBeWrittenKeepsTheProgramRunning) {
  files.files["A.TVX"] = "X=1\r\n";
  files.readOnly.insert("A.TVX");
  Application app(console, files, clock);
  console.key(' ');  // ends the title wait
  app.startUp("a.tvx");
  console.text("b");
  console.extended(kAltF4);
  // The answer "a" asks for the save, which fails. The program then waits for another key instead
  // of quitting, so the script runs out and no settings are written.
  console.key('a');
  EXPECT_THROW((void)app.run(), FakeConsole::ScriptExhausted);
  EXPECT_EQ(console.screen().text(25, 2, 45), "SOUBOR NELZE ULOŽIT: A.TVX: Permission denied"_cp852);
  EXPECT_EQ(ini(), "<missing>");

  // The changes are still there to be asked about.
  console.extended(kAltF4);
  // The answer "n" drops the change, so this time the program ends and writes its settings.
  console.key('n');
  EXPECT_EQ(app.run().code, 0);
  EXPECT_EQ(files.files["A.TVX"], "X=1\r\n");
  EXPECT_NE(ini(), "<missing>");
}

TEST_F(ApplicationTest, AQuitSavesATextWithoutANameThroughSaveAs) {
  Application app(console, files, clock);
  console.key(' ');  // ends the title wait
  app.startUp(std::nullopt);
  console.text("b");
  console.extended(kAltF4);
  console.text("a");      // save the changes
  console.text("new\r");  // under this name, in the chooser
  EXPECT_EQ(app.run().code, 0);
  // The name typed as "new" is put in capitals and given the extension TVX.
  EXPECT_EQ(files.files["NEW.TVX"], "b\r\n");
  // The name is padded to 12 characters, and 1,0,0 is the cursor behind the "b".
  EXPECT_NE(ini().find("\r\nNEW.TVX     1,0,0\r\n"), std::string::npos) << ini();
}

TEST_F(ApplicationTest, AnEndFromOutsideKeepsUnsavedTextBesideItsFile) {
  files.files["A.TVX"] = "X=1\r\n";
  Application app(console, files, clock);
  console.key(' ');
  app.startUp("a.tvx");
  // The keys run out inside each run, which so returns nothing.
  EXPECT_THROW((void)app.run(), FakeConsole::ScriptExhausted);
  // With nothing unsaved the answer is empty and no file is made.
  EXPECT_EQ(app.saveUnsavedText(), "");
  EXPECT_EQ(files.files.size(), 1u);

  console.text("ab");  // still in the cursor line, not written back
  EXPECT_THROW((void)app.run(), FakeConsole::ScriptExhausted);
  EXPECT_EQ(app.saveUnsavedText(), "unsaved text written to A.TVX.save");
  EXPECT_EQ(files.files["A.TVX.save"], "abX=1\r\n");
  EXPECT_EQ(files.files["A.TVX"], "X=1\r\n");

  // The rescue copy does not count as a save: the second call tries to write again and so meets
  // the error.
  files.failWrites = "Read-only file system";
  EXPECT_EQ(app.saveUnsavedText(), "unsaved text could not be written: Read-only file system");
}
