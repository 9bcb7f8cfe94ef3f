/*
 * Runs help scripts through the real viewer over a faked editor and checks what is left on the
 * screen. A test writes a help file, queues keys and calls `topic` or `f1`; false means that the
 * script was still waiting for a key, so its page can be read, and true that the help ended by
 * itself. `swapInAfterHelp` gives the editor its text back before the next run. The viewer reads
 * the help file anew for each topic, so one viewer can serve several files within a test.
 */
#include "help/help_viewer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "tests/help/help_fixture.h"

namespace {

using Lines = std::vector<std::string_view>;

class HelpViewerTest : public ::testing::Test, public HelpFixture {
 protected:
  // Several tests compare the buffer with this "X=1" after the help, to show that the user's text
  // came back.
  void SetUp() override { edit("X=1\r\n"); }
  // The title of the framed window in row 1.
  std::string title() { return cp852::toUtf8(row(1, 1, 30)); }
};

// Positions count from 1 inside the window: column 2 of a window that starts at screen column 2 is
// screen column 3. The second line starts at the window's left edge, not below the H.
TEST_F(HelpViewerTest, PrintedTextRunsToItsBoxAcrossColonsAndLines) {
  helpFile({"■-I", "w 2,2,40,10,T", "p 2,2,Hello:world", "second line■r"});
  EXPECT_FALSE(topic('I'));
  EXPECT_EQ(row(3, 3, 11), "Hello:world");
  EXPECT_EQ(row(4, 2, 11), "second line");
  EXPECT_EQ(fileError(), "");
}

TEST_F(HelpViewerTest, AQuoteCutsTheRestOfItsLine) {
  // The box has to stand on the next line, because the quote would cut it off with the remark and
  // leave the print without an end.
  helpFile({"■-I", "w 2,2,40,10,T", "p 1,1,abc 'remark", "■r"});
  EXPECT_FALSE(topic('I'));
  EXPECT_EQ(row(2, 2, 12), "abc '       ");
}

// A typed "a" does not equal A, yet the same key in the menu leads to "three": the choice is
// compared with the item chosen, Ano, not with the key. Ne equals none of the keys, so the script
// falls through to the page behind `f`.
TEST_F(HelpViewerTest, AChoiceJumpsAtTheFirstKeyEqualToTheKeyReadOrTheMenuChosen) {
  struct Case {
    std::string_view reader;
    std::string_view keys;
    std::string_view page;
  } cases[] = {
      {"r", "A", "three"},
      {"r", "\r", "four"},
      {"r", "a", "none"},
      {"n 10,5,Ano,popis", "\r", "three"},
      {"n 10,5,Ano,popis", "a", "three"},
      {"n 10,5,Ne,popis", "\r", "none"},
      {"r", "B", "five"},  // the third pair
  };
  for (const Case& c : cases) {
    helpFile({"■-I", "j1:w 2,2,40,10,T", c.reader, "f A,j3,#13,j4,B,j5", "w 2,2,40,10,none:r", "j3:w 2,2,40,10,three:r",
              "j4:w 2,2,40,10,four:r", "j5:w 2,2,40,10,five:r"});
    keys(c.keys);
    EXPECT_FALSE(topic('I'));
    EXPECT_NE(title().find(std::string(c.page)), std::string::npos) << c.reader << " " << c.keys << ": " << title();
    editor->swapInAfterHelp();
  }
}

TEST_F(HelpViewerTest, AJumpToALabelThatIsNotThereStartsTheTopicAgain) {
  // `v` stands before `l`, so a 7 can be shown only on a second pass. The "x" lets `r` go on to
  // the jump, and the next `r` finds no key.
  helpFile({"■-I", "w 2,2,40,10,T", "v 1,1,0", "l 0,7", "r", "g j5"});
  keys("x");
  EXPECT_FALSE(topic('I'));
  EXPECT_EQ(row(2, 2, 2), "7 ");
}

TEST_F(HelpViewerTest, TheInputFieldAsksAgainUntilTheConstantLiesInItsRange) {
  // The field stores into variable 2 and takes 1 to 10; `v` shows the same variable.
  const Lines lines = {"■-I", "w 2,2,40,10,T", "i 5,5,2,1,10", "v 1,1,2", "r"};
  helpFile(lines);
  keys("20\r");
  EXPECT_FALSE(topic('I'));
  EXPECT_EQ(row(2, 2, 2), "  ") << "20 is above 10: the field is edited again";
  editor->swapInAfterHelp();

  // 20 is refused again, then 3+4 is worked out to 7 and accepted.
  keys("20\r3+4\r");
  EXPECT_FALSE(topic('I'));
  EXPECT_EQ(row(2, 2, 2), "7 ");
}

// Esc is the only key queued. A script that went on would stop at the last `r` and give false, so
// true shows that the help ended at the Esc itself.
TEST_F(HelpViewerTest, EscInACommandThatReadsKeysEndsTheHelp) {
  for (std::string_view reader : {"r", "b 2,2,Tlačítko,j1", "i 2,2,0,0,9", "n 10,5,Ano,popis"}) {
    helpFile({"■-I", "j1:w 2,2,40,10,T", reader, "w 2,2,40,10,after:r"});
    keys("\x1b");
    // The menu closes on Esc and the script goes on; the others end it.
    EXPECT_EQ(topic('I'), reader[0] != 'n') << reader;
    editor->swapInAfterHelp();
  }
}

// A script that stops for the user is no runaway loop, however long it
// goes on: a loop of an input and a jump runs until the keys run out.
TEST_F(HelpViewerTest, ALoopThatReadsInputIsNoRunawayLoop) {
  helpFile({"■-I", "w 2,2,40,10,T", "j1:i 2,2,0,0,9:g j1"});
  // `topic` gives false only when the keys have run out, so the loop was not stopped early. The
  // bare "j1:g j1" in the table of faulty files, which reads nothing, ends with a file error
  // instead.
  keys(std::string(10001, '\r'));
  EXPECT_FALSE(topic('I'));
  EXPECT_EQ(fileError(), "");
}

TEST_F(HelpViewerTest, AButtonGoesOnWithTabOrAnExtendedKeyAndJumpsWithEnter) {
  helpFile({"■-I", "j1:w 2,2,40,10,T", "b 2,2,One,j3", "b 2,3,Two,j4", "g j1", "j3:w 2,2,40,10,three:r",
            "j4:w 2,2,40,10,four:r"});
  // The x leaves button One waiting, Tab goes on to Two and Enter jumps to its label j4; had Tab
  // been ignored, the page would be "three".
  keys("x\t\r");
  EXPECT_FALSE(topic('I'));
  EXPECT_NE(title().find("four"), std::string::npos) << title();
  editor->swapInAfterHelp();

  // Down goes on, and its scan code is the next button's key, which only
  // shows the button again.
  console.extended(scan::kDown);
  keys("\r");
  EXPECT_FALSE(topic('I'));
  EXPECT_NE(title().find("four"), std::string::npos) << title();
}

// The topics F1 searches: K first, then I.
const Lines kWordHelp = {
    "■-K",
    "j1:w 2,2,40,10,Obsah:p 1,1,contents■r",
    "j0:w 2,2,40,10,Dolar",
    "p 1,1, ű$FF hexadecimální číslo■r",
    "■-I",
    "j1:w 2,2,40,10,Obsah:p 1,1,contents■r",
    "j0:w 2,2,40,10,Bajt",
    "p 1,1, űB( bajt■r",
    "j0:w 2,2,40,10,Skok",
    "p 1,1, űGOTO x, űRET",
    " konec■r",
};

// "B(" stands only in topic I, so its case also shows that the search goes on after K. The
// lower-case "goto" finds the page marked GOTO.
TEST_F(HelpViewerTest, F1StartsThePageOfTheWordAtTheCursor) {
  struct Case {
    std::string_view text;
    std::uint16_t column;
    std::string_view page;
  } cases[] = {
      {"X=$FF", 2, "Dolar"},
      {"X=$FF", 4, "Dolar"},  // in FF: the word is $FF
      {"B(1)=2", 0, "Bajt"},
      {"  goto x", 3, "Skok"},
  };
  for (const Case& c : cases) {
    edit(std::string(c.text) + "\r\n", {c.column, 0, 0});
    helpFile(kWordHelp);
    EXPECT_FALSE(f1()) << c.text;
    EXPECT_EQ(wordHelp, HelpViewer::WordHelp::kShown) << c.text;
    EXPECT_NE(title().find(std::string(c.page)), std::string::npos) << c.text << ": " << title();
    editor->swapInAfterHelp();
    help.reset();
  }
}

// The mark before GOTO takes no cell on the screen: the blank is in column 2 and the G in column
// 3, where the cursor has to be.
TEST_F(HelpViewerTest, F1PutsTheCursorOfThePrintedTextOnTheWord) {
  edit("GOTO X\r\n");
  helpFile(kWordHelp);
  EXPECT_FALSE(f1());
  // " GOTO x, RET" from window column 1 (screen column 2) of row 2.
  EXPECT_EQ(row(2, 2, 12), " GOTO x, RET");
  EXPECT_EQ(screenRow(), 2);
  EXPECT_EQ(screenColumn(), 3);
}

// X is printed on the GOTO page but has no mark of its own, so it counts as a word without help.
// `f1` returns true here because no page is left waiting.
TEST_F(HelpViewerTest, F1OnAWordWithoutHelpAsksForTheHelpMenuWithTheTextBack) {
  for (std::string_view text : {"NOTHING", "X", "   "}) {
    edit(std::string(text) + "\r\n");
    helpFile(kWordHelp);
    EXPECT_TRUE(f1()) << text;
    EXPECT_EQ(wordHelp, HelpViewer::WordHelp::kHelpMenu) << text;
    EXPECT_EQ(buffer().text(), text);
    EXPECT_FALSE(view().helpActive);
    EXPECT_EQ(files.files.count("tovak__.tmp"), 0u);
    help.reset();
  }
}

// For a statement at fault, the detail is its text behind the command letter, so "l 6,1" gives
// "6,1"; for the file as a whole it is a message. No keys are queued, so `topic` can return true
// only if the help ended by itself.
TEST_F(HelpViewerTest, AHelpFileThatIsNotRightGivesTheFileErrorWithItsStatement) {
  // 306 characters, over the limit of 255 for a line of the file.
  const std::string longLine = "p 1,1," + std::string(300, 'x');
  // 251 characters in the file, so the line itself is accepted and the fault has to be found when
  // it is printed.
  const std::string longPrint = std::string(250, 'x') + "■";
  struct Case {
    std::string_view name;
    bool present;
    Lines help;
    std::string_view detail;
  } cases[] = {
      {"no help file", false, {}, "tovak.hlp: No such file or directory"},
      {"an empty file", true, {}, "chybí téma I"},
      {"no such topic", true, {"■-K", "w 2,2,40,10,T:r"}, "chybí téma I"},
      {"an empty topic", true, {"■-I", "■-K", "w 2,2,40,10,T:r"}, "chybí téma I"},
      {"a line too long", true, {"■-I", longLine}, "tovak.hlp: řádek delší než 255 znaků"},
      {"print without its end", true, {"■-I", "w 2,2,40,10,T", "p 1,1,abc"}, "1,1,abc"},
      {"print with one comma", true, {"■-I", "w 2,2,40,10,T", "p 1,abc■r"}, "1,abc"},
      {"printed line too long", true, {"■-I", "w 2,2,40,10,T", "p 1,1,", longPrint}, "1,1,"},
      {"number variable", true, {"■-I", "l 6,1"}, "6,1"},
      {"input variable", true, {"■-I", "w 2,2,40,10,T:i 1,1,6,0,9"}, "1,1,6,0,9"},
      {"shown variable", true, {"■-I", "w 2,2,40,10,T:v 1,1,9"}, "1,1,9"},
      {"chooser variable", true, {"■-I", "a 10,5,2"}, "10,5,2"},
      {"chooser off the screen", true, {"■-I", "a 75,5,0"}, "75,5,0"},
      {"chooser on the menu bar", true, {"■-I", "a 10,1,0"}, "10,1,0"},
      {"window off the screen", true, {"■-I", "w 0,0,200,300,x"}, "0,0,200,300,x"},
      {"window on the status line", true, {"■-I", "w 2,2,79,24,x"}, "2,2,79,24,x"},
      {"window frame left of the screen", true, {"■-I", "w 1,2,40,10,x"}, "1,2,40,10,x"},
      {"window frame on the menu bar", true, {"■-I", "w 2,1,40,10,x"}, "2,1,40,10,x"},
      {"window frame right of the screen", true, {"■-I", "w 2,2,80,10,x"}, "2,2,80,10,x"},
      {"window inside out", true, {"■-I", "w 5,5,3,3,x"}, "5,5,3,3,x"},
      {"a loop of jumps", true, {"■-I", "j1:g j1"}, "j1"},
  };
  for (const Case& c : cases) {
    // Removes the file of the previous case, which the case without a help file would otherwise
    // still find.
    files.files.erase("tovak.hlp");
    if (c.present) helpFile(c.help);
    EXPECT_TRUE(topic('I')) << c.name;
    // The expected text goes through `shown`, because the status line is drawn without accents.
    EXPECT_EQ(fileError(), shown(c.detail)) << c.name << ": " << cp852::toUtf8(status());
    editor->swapInAfterHelp();
    EXPECT_EQ(buffer().text(), "X=1") << c.name;
  }
}

TEST_F(HelpViewerTest, AnyHelpFileEndsWithoutHarmToTheText) {
  std::vector<std::string> helps = {
      // Absurd numbers everywhere.
      cp852::fromUtf8("■-I\r\nw 2,2,79,23,T\r\np 70000,99999,x■b 300,300,x,j1\r\ni 999,999,0,0,5\r\nv 999,0,1\r\n"
                      "n 200,200,a,b\r\nn 1,1,,\r\nf #99999,j65535,#,j\r\ng j70000\r\nr\r\n"),
      // Windows in windows, the last one too small for its text and title.
      cp852::fromUtf8("■-I\r\nw 2,2,79,23,A\r\nw 10,10,20,12,Dlouhý titulek\r\nw 15,11,16,11,C\r\n"
                      "p 1,1,dlouhý text■r\r\n"),
  };
  // The fixed seed gives the same files on every run, so a failure can be repeated.
  std::mt19937 random(12);
  constexpr std::string_view kPieces = "wpbrfgnliva j:,'\xFE\r";
  // Binary files: lines of random bytes, and random statements of the
  // script's letters with random numbers.
  for (int k = 0; k < 40; ++k) {
    std::string garbage = cp852::fromUtf8("■-I\r\nw 2,2,79,23,T\r\n");
    for (int i = 0; i < 3000; ++i) {
      if (k % 2 == 0) {
        garbage.push_back(static_cast<char>(random() % 256));
      } else {
        // Makes pieces such as "w123,", which get further into the commands than plain random
        // bytes do.
        garbage += std::string(1, kPieces[random() % kPieces.size()]) + std::to_string(random() % 300) + ",";
      }
      if (i % 60 == 59) garbage += "\r\n";
    }
    helps.push_back(garbage);
  }
  for (const std::string& bytes : helps) {
    files.files["tovak.hlp"] = bytes;
    for (int i = 0; i < 30; ++i) keys("x\t\r");
    // Either result will do, as garbage may end with an error or wait for a key; what counts is
    // that the text is back and no `tovak__.tmp` remains.
    topic('I');
    editor->swapInAfterHelp();
    EXPECT_EQ(buffer().text(), "X=1");
    EXPECT_EQ(files.files.count("tovak__.tmp"), 0u);
  }
}

// The labels come from the last compile, so the text is compiled with F9 first and the compile
// must succeed. Choosing smycka with `a` makes its name available to `v` as variable 4.
TEST_F(HelpViewerTest, TheLabelChooserListsTheLabelsOfTheLastCompile) {
  edit("START:X=1\r\nSMYCKA:IF X=1 THEN X=2\r\n@KONST=5\r\nGOTO SMYCKA\r\n");
  console.extended(scan::kF9);
  play();
  ASSERT_EQ(editor->lastCompile().CompileError, "");
  helpFile({"■-I", "w 2,3,40,10,T", "a 10,5,0", "w 2,3,40,10,T:v 1,1,4:r"});
  console.extended(scan::kDown);
  console.extended(scan::kDown);
  keys("\r");
  EXPECT_FALSE(topic('I'));
  EXPECT_EQ(row(3, 2, 7), "smycka ");
  editor->swapInAfterHelp();

  // The list: the code labels in lower case, no local label of IF, no constant.
  EXPECT_FALSE(topic('I'));
  // The keys are used up, so this second run stops inside the chooser with the list still on the
  // screen. The blank third row shows that neither KONST nor a label made for IF was added.
  EXPECT_EQ(row(6, 10, 13), " start       ");
  EXPECT_EQ(row(7, 10, 13), " smycka      ");
  EXPECT_EQ(row(8, 10, 13), "             ");
}

TEST_F(HelpViewerTest, TheHelpFileIsTakenFromTheCurrentDirectoryFirst) {
  MemoryFiles installed;
  installed.files["tovak.hlp"] = cp852::fromUtf8("■-I\r\nw 2,2,40,10,installed:r\r\n");
  // Has to be set before the first `topic`, since `viewer` copies the list only when it builds the
  // viewer.
  furtherPlaces = {&installed};
  EXPECT_FALSE(topic('I'));
  EXPECT_NE(title().find("installed"), std::string::npos) << title();
  editor->swapInAfterHelp();

  // The same viewer now finds the file in the editor's directory, so the places are searched again
  // for each topic.
  helpFile({"■-I", "w 2,2,40,10,here:r"});
  EXPECT_FALSE(topic('I'));
  EXPECT_NE(title().find("here"), std::string::npos) << title();
}

}  // namespace
