/*
 * Checks how files are listed, labelled and chosen, by running the chooser on scripted keys over
 * files held in memory. The helper choose queues the typed keys, runs the chooser and leaves the
 * picked name in name and the mask in fileMask; both keep their values from one call to the next
 * within a test. Tests that look at the open chooser give it too few keys: it asks for one more,
 * the console throws ScriptExhausted, and the screen stays as it was at that moment.
 */
#include "editor/file_chooser.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/cp852.h"
#include "platform/key_codes.h"
#include "platform/testing/memory_files.h"
#include "tests/ui/ui_fixture.h"

namespace {

std::vector<std::string> shown(const std::vector<ShortStr>& list) {
  std::vector<std::string> names;
  for (const ShortStr& name : list) names.push_back(name.str());
  return names;
}

class FileChooserTest : public UiTest {
 protected:
  FileChooserTest() {
    czechInput = false;  // typed letters are the letters
    // Three of these can be listed under *.TVX: ALFA, beta and Prog. NOTE has another extension,
    // longnames has nine letters before the dot, 1abc begins with a digit and "a b" holds a space.
    for (const char* file : {"ALFA.TVX", "beta.tvx", "Prog.Tvx", "NOTE.TXT", "longnames.tvx", "1abc.tvx", "a b.tvx"}) {
      files.files[file] = "x";
    }
  }

  ChooserResult choose(std::string_view typed, std::string_view current = "PROG.TVX    ") {
    console.text(typed);
    return chooseFile(ui, files, "Otevři"_cp852, current, fileMask, name);
  }

  MemoryFiles files;
  ShortStr fileMask = "*.TVX";
  ShortStr name;
};

TEST_F(FileChooserTest, ListsTheMatchingShortNamesInUpperCase) {
  std::string error;
  EXPECT_EQ(shown(chooserList(files, "*.TVX", error)),
            (std::vector<std::string>{"ALFA.TVX    ", "BETA.TVX    ", "PROG.TVX    "}));
  // A bare star still leaves NOTE.TXT out, so it stands for *.TVX and not for all files.
  EXPECT_EQ(shown(chooserList(files, "*", error)).size(), 3u);
  EXPECT_EQ(shown(chooserList(files, "*.txt", error)), (std::vector<std::string>{"NOTE.TXT    "}));
  EXPECT_EQ(error, "");

  // One name to the program, however many spellings on disk.
  files.files["ALFA.tvx"] = "";
  EXPECT_EQ(chooserList(files, "*.TVX", error).size(), 3u);

  files.listError = "Permission denied";
  EXPECT_TRUE(chooserList(files, "*.TVX", error).empty());
  EXPECT_EQ(error, "/tovak: Permission denied");
}

TEST_F(FileChooserTest, ListsAtMost253Names) {
  for (int i = 0; i < 300; ++i) {
    char file[32];
    std::snprintf(file, sizeof file, "F%03d.TVX", i);
    files.files[file] = "";
  }
  std::string error;
  const std::vector<ShortStr> list = chooserList(files, "F*.TVX", error);
  // The files run from F000 to F299, so a list cut at 253 entries ends with F252 and the last 47
  // are left out.
  ASSERT_EQ(list.size(), 253u);
  EXPECT_EQ(list.front(), "F000.TVX    ");
  EXPECT_EQ(list.back(), "F252.TVX    ");
}

// Counted with its slash, a path of 15 characters is shown whole; from 16 on, the label is two
// dots and the last 17 characters. /home/ann/sources/ab/ has 21, so its first four, "/hom", are
// dropped and the label is 19 long.
TEST(DirectoryLabel, EndsInASlashAndKeepsItsEndWhenLong) {
  struct Case {
    std::string_view directory;
    std::string_view label;
  } cases[] = {
      {"/", "/"},
      {"/tovak", "/tovak/"},
      {"/home/ann/prog", "/home/ann/prog/"},            // 15 with the slash
      {"/home/ann/progs", "../home/ann/progs/"},        // 16: the last 17 are all of it
      {"/home/ann/sources/ab", "..e/ann/sources/ab/"},  // 20, as in the old DOS days
  };
  for (const Case& c : cases) EXPECT_EQ(directoryLabel(c.directory), c.label) << c.directory;
}

TEST_F(FileChooserTest, ChoosesCreatesOrCancels) {
  const std::string_view enter = "\r";
  struct Case {
    std::string_view what;
    std::string typed;
    Chosen chosen;
    std::string_view name;
  } cases[] = {
      {"Enter takes the first listed name", std::string(enter), Chosen::kExisting, "ALFA.TVX    "},
      {"a part typed in the list", "\tpr" + std::string(enter), Chosen::kExisting, "PROG.TVX    "},
      {"a name without extension gets .TVX", "beta" + std::string(enter), Chosen::kExisting, "BETA.TVX    "},
      {"any file of the name, whatever the mask", "note.txt" + std::string(enter), Chosen::kExisting, "NOTE.TXT    "},
      {"a new name gets an empty file", "test" + std::string(enter), Chosen::kCreated, "TEST.TVX    "},
      {"Esc", "\x1b", Chosen::kCancelled, "\x1b"},
  };
  for (const Case& c : cases) {
    const std::size_t before = files.files.size();
    // Cleared so that the name compared below comes from this call. Esc sets it too, to the single
    // character 27.
    name = "";
    EXPECT_EQ(choose(c.typed).chosen, c.chosen) << c.what;
    EXPECT_EQ(name, c.name) << c.what;
    EXPECT_TRUE(console.scriptEmpty()) << c.what;
    // The comparison adds 1 for a created file and 0 otherwise. The cases share one set of files,
    // so the count is taken anew before each.
    EXPECT_EQ(files.files.size(), before + (c.chosen == Chosen::kCreated)) << c.what;
  }
  EXPECT_EQ(files.files["TEST.TVX"], "");  // upper case, as the program spells it
  EXPECT_EQ(files.files["Prog.Tvx"], "x");
}

TEST_F(FileChooserTest, ANameThatBreaksTheRuleIsRefused) {
  // 1abc.tvx is on the disk and still refused, so being there does not excuse a name. abcdefghi is
  // one letter over the eight allowed before the dot, tvxx one over the three after it.
  for (std::string typed :
       {"1abc.tvx", "a/b", "..", "a..b", ".tvx", "abcdefghi", "abc.tvxx", "a\x01", "a b", "\x7f", "x\b"}) {
    // " NELZE " waits for a key; the chooser then runs again and is left.
    console.text(typed + "\r");
    console.key('x');
    console.key(key::kEsc);
    EXPECT_EQ(chooseFile(ui, files, "Otevři"_cp852, "", fileMask, name).chosen, Chosen::kCancelled) << typed;
    EXPECT_TRUE(console.scriptEmpty()) << typed;
    EXPECT_EQ(files.files.size(), 7u) << typed;
  }

  console.text("1abc\r");
  EXPECT_THROW(chooseFile(ui, files, "Otevři"_cp852, "", fileMask, name), FakeConsole::ScriptExhausted);
  // Over the name field, after the label "/tovak/".
  EXPECT_EQ(screen().text(5, 24, 15), " /tovak/ NELZE ");
  // cell takes the column first, text the row first. The text read from column 24 has /tovak/ at
  // 25 to 31, so the message with its blanks covers 32 to 38, and 39 is the first column past it.
  EXPECT_EQ(screen().cell(32, 5).bg, kRed);
  EXPECT_EQ(screen().cell(38, 5).bg, kRed);
  EXPECT_EQ(screen().cell(39, 5).bg, kLightGrey);
}

TEST_F(FileChooserTest, AMaskListsItsFilesAgain) {
  console.text("*.txt\r");
  EXPECT_THROW(choose(""), FakeConsole::ScriptExhausted);
  EXPECT_EQ(fileMask, "*.TXT");
  EXPECT_EQ(screen().text(6, 24, 13), " NOTE.TXT    ");
  EXPECT_EQ(screen().text(7, 24, 13), std::string(13, ' '));
  EXPECT_EQ(screen().text(5, 32, 12), "NOTE.TXT    ");

  // "*" is every source; a mask without files stays in the field.
  console.text("*\r");
  // The current name is empty on purpose: PROG.TVX would itself turn the mask from *.TXT to *.TVX,
  // and the typed star would prove nothing.
  EXPECT_THROW(choose("", ""), FakeConsole::ScriptExhausted);
  EXPECT_EQ(fileMask, "*.TVX");
  EXPECT_EQ(screen().text(8, 24, 13), " PROG.TVX    ");
  console.text("*.abc\r");
  EXPECT_THROW(choose(""), FakeConsole::ScriptExhausted);
  EXPECT_EQ(screen().text(5, 32, 12), "*.ABC       ");
  EXPECT_EQ(screen().text(6, 24, 13), std::string(13, ' '));
}

TEST_F(FileChooserTest, TheMaskFollowsTheCurrentFileAndTheHintStands) {
  czechInput = true;
  EXPECT_THROW(choose("", "NOTE.TXT    "), FakeConsole::ScriptExhausted);
  EXPECT_EQ(fileMask, "*.TXT");
  EXPECT_EQ(screen().text(5, 32, 12), "NOTE.TXT    ");
  EXPECT_EQ(screen().text(4, 24, 8), " Otevři "_cp852);
  constexpr std::string_view hint = "\"*\"=nabídne všechny soubory TVX"_cp852;
  EXPECT_EQ(screen().text(25, 2, hint.size()), hint);

  // A current file without extension leaves the mask as it was.
  EXPECT_THROW(choose("", "README      "), FakeConsole::ScriptExhausted);
  // *.TXT is left from the first call; a mask that was reset would show as the fixture's *.TVX.
  EXPECT_EQ(fileMask, "*.TXT");
}

TEST_F(FileChooserTest, ADirectoryThatCannotBeReadListsNothingAndSaysWhy) {
  files.listError = "Permission denied";
  czechInput = true;
  EXPECT_THROW(choose(""), FakeConsole::ScriptExhausted);
  constexpr std::string_view message = "ADRESÁŘ NELZE PŘEČÍST: /tovak: Permission denied"_cp852;
  EXPECT_EQ(screen().text(25, 2, message.size()), message);
  EXPECT_EQ(screen().cell(2, 25).bg, kRed);
  // With no name to offer, the field shows the mask, as it does for a mask without files.
  EXPECT_EQ(screen().text(5, 32, 12), "*.TVX       ");
}

TEST_F(FileChooserTest, ANewFileThatCannotBeMadeChangesNothing) {
  files.failWrites = "Read-only file system";
  const ChooserResult result = choose("new\r");
  EXPECT_EQ(result.chosen, Chosen::kNotCreated);
  EXPECT_EQ(result.error, "Read-only file system");
  EXPECT_EQ(files.files.count("NEW.TVX"), 0u);
  // An existing file needs no new one.
  EXPECT_EQ(choose("alfa\r").chosen, Chosen::kExisting);
}

}  // namespace
