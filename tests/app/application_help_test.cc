// The help as the application wires it: F1 in the editor, the Help menu's
// topics, and the way back to the text.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/application.h"
#include "platform/cp852.h"
#include "platform/key_codes.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/fake_console.h"
#include "platform/testing/memory_files.h"

namespace {

// The Czech layout off; the editor on A.TVX.
constexpr std::string_view kSettings = "1,,1,4,1,N\r\nTXT8 ,TVX12,\r\n\r\nA.TVX       0,0,0\r\n";

// SetUp starts the program on A.TVX, the first recent file of the settings, so a test only queues
// keys and calls play.
class ApplicationHelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files.files["tovak.ini"] = std::string(kSettings);
    files.files["A.TVX"] = "X=1\r\nGOTO X\r\nnic\r\n";
    // The source text is UTF-8 and the help is read as CP852, hence the conversion. The j0 page,
    // titled Skoky, holds the entry for GOTO, the word F1 is tried on.
    files.files["tovak.hlp"] = cp852::fromUtf8(
        "■-I\r\n"
        "j1:w 2,2,40,10,Instrukce:p 1,1,obsah■r\r\n"
        "j0:w 2,2,40,10,Skoky\r\n"
        "p 1,1, űGOTO adresa■r\r\n"
        "■-K\r\n"
        "w 2,2,40,10,Modul:p 1,1,modul■r\r\n"
        "■-E\r\n"
        "w 2,2,40,10,Editor:p 1,1,editor■r\r\n");
    start();
  }
  // The program after its title, its keys to be queued.
  void start() {
    // Keys have to be queued after this, because one already waiting would end the title and be
    // thrown away. A second call builds a new program over the same console and files.
    app = std::make_unique<Application>(console, files, clock);
    app->startUp(std::nullopt);
  }
  // The run over the queued keys, up to the wait for one more (it cannot go
  // on from there, so it returns nothing).
  void play() { EXPECT_THROW((void)app->run(), FakeConsole::ScriptExhausted); }
  std::string row(int r, int column = 1, int count = 80) { return console.screen().text(r, column, count); }
  std::string title() { return cp852::toUtf8(row(1, 1, 30)); }

  // The clock comes before the console that takes its address, and app comes last so that it is
  // destroyed before the objects it was built over.
  FakeClock clock;
  FakeConsole console{&clock};
  MemoryFiles files;
  std::unique_ptr<Application> app;
};

TEST_F(ApplicationHelpTest, F1ShowsThePageOfTheWordAtTheCursor) {
  // One Down puts the cursor on the G of "GOTO X".
  console.extended(scan::kDown);
  console.extended(scan::kF1);
  play();
  EXPECT_NE(title().find("Skoky"), std::string::npos) << title();
  // The work file is there while the help is shown and gone after Esc, so its count tells which
  // state the program is in.
  EXPECT_EQ(files.files.count("tovak__.tmp"), 1u);
}

TEST_F(ApplicationHelpTest, EscGoesBackToTheTextAsItWas) {
  console.text("ab");  // an unsaved change
  console.extended(scan::kDown);
  console.extended(scan::kRight);
  console.extended(scan::kF1);
  console.key(key::kEsc);
  play();
  EXPECT_EQ(row(1, 1, 31), " Soubor    nAstroje    Napoveda") << "the menu bar again";
  EXPECT_EQ(row(2, 1, 6), "abX=1 ");
  EXPECT_EQ(row(3, 1, 7), "GOTO X ");
  EXPECT_EQ(files.files.count("tovak__.tmp"), 0u);
  // The change is still one to keep.
  EXPECT_EQ(app->saveUnsavedText(), "unsaved text written to A.TVX.save");
}

TEST_F(ApplicationHelpTest, TheCursorAndTheViewStayWhereTheyWere) {
  console.extended(scan::kDown);
  console.extended(scan::kRight);
  console.extended(scan::kF1);
  console.key(key::kEsc);
  play();
  EXPECT_EQ(row(25, 2, 2), "2 ") << "line 2";
  EXPECT_EQ(console.screen().cursorColumn(), 2);
  EXPECT_EQ(console.screen().cursorRow(), 3);
}

TEST_F(ApplicationHelpTest, F1OnAWordWithoutHelpOpensTheHelpMenu) {
  // Two Downs reach "nic", a word that has no entry in the help file.
  console.extended(scan::kDown);
  console.extended(scan::kDown);
  console.extended(scan::kF1);
  play();
  EXPECT_NE(cp852::toUtf8(row(25, 2, 40)).find("insrukci"), std::string::npos) << "the Help menu is open";
  EXPECT_EQ(row(4, 1, 4), "nic ") << "with the text under it";
}

TEST_F(ApplicationHelpTest, TheHelpMenuRunsItsTopics) {
  for (char item : {'e', 'k', 'i'}) {
    // The previous topic left its help page open, so the next one needs a new start.
    start();
    console.extended(scan::kAltN);
    console.key(static_cast<std::uint8_t>(item));
    play();
    const char* expected = item == 'e' ? "Editor" : item == 'k' ? "Modul" : "Instrukce";
    EXPECT_NE(title().find(expected), std::string::npos) << item << ": " << title();
  }
}

TEST_F(ApplicationHelpTest, AProgramEndedWhileTheHelpIsShownKeepsTheUsersText) {
  console.text("ab");
  console.extended(scan::kDown);
  console.extended(scan::kF1);
  play();
  ASSERT_EQ(files.files.count("tovak__.tmp"), 1u);

  // The text saved is the user's and not the help page on the screen. The call also removes the
  // help's work file and leaves A.TVX alone.
  EXPECT_EQ(app->saveUnsavedText(), "unsaved text written to A.TVX.save");
  EXPECT_EQ(files.files["A.TVX.save"], "abX=1\r\nGOTO X\r\nnic\r\n");
  EXPECT_EQ(files.files.count("tovak__.tmp"), 0u);
  EXPECT_EQ(files.files["A.TVX"], "X=1\r\nGOTO X\r\nnic\r\n");
}

TEST_F(ApplicationHelpTest, TheFileErrorStaysOnTheStatusLineInTheEditor) {
  // The file goes only after the start, and the topic still reports it missing, so it is looked
  // for when a topic is chosen.
  files.files.erase("tovak.hlp");
  console.extended(scan::kAltN);
  console.key('k');
  play();
  EXPECT_EQ(row(25, 2, 61), "chybny soubor TOVAK.HLP: tovak.hlp: No such file or directory");
  EXPECT_EQ(row(2, 1, 4), "X=1 ");
}

}  // namespace
