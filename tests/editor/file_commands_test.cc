#include "editor/file_commands.h"

#include <string>

#include "platform/cp852.h"
#include "tests/editor/edit_fixture.h"

namespace {

class FileCommandsTest : public EditTest {
 protected:
  FileCommandsTest() {
    recent.current().name = "PROG.TVX    ";
    setText("10 A=1\r20 GOTO 10");
    buffer->modified = true;
    placeCursor(1, 3);
    view.topLine = 1;
  }

  SaveAs countingSaveAs(bool result) {
    return [this, result] {
      ++saveAsCalls;
      return result;
    };
  }

  FileOnDisk disk;
  int saveAsCalls = 0;
};

TEST_F(FileCommandsTest, SaveWritesTheCurrentFileAndStoresTheCursor) {
  EXPECT_TRUE(saveFile(target, recent, disk, nullptr));
  EXPECT_EQ(files.files["PROG.TVX"], "10 A=1\r\n20 GOTO 10\r\n");
  EXPECT_FALSE(buffer->modified);
  EXPECT_EQ(recent.current().cursor, (CursorPlace{3, 1, 1}));
}

TEST_F(FileCommandsTest, AFailedSaveIsReportedAndKeepsTheTextModified) {
  files.failWrites = "Permission denied";
  EXPECT_FALSE(saveFile(target, recent, disk, nullptr));
  EXPECT_TRUE(buffer->modified);
  expectError("SOUBOR NELZE ULOŽIT: Permission denied"_cp852);
}

TEST_F(FileCommandsTest, ATextWithoutANameIsSavedThroughSaveAs) {
  recent.current().name = ShortStr(12, ' ');
  EXPECT_TRUE(saveFile(target, recent, disk, countingSaveAs(true)));
  EXPECT_FALSE(saveFile(target, recent, disk, countingSaveAs(false)));
  EXPECT_EQ(saveAsCalls, 2);
  EXPECT_FALSE(saveFile(target, recent, disk, nullptr));
  EXPECT_TRUE(files.writes.empty());
}

TEST_F(FileCommandsTest, NoQuestionWithoutChanges) {
  buffer->modified = false;
  EXPECT_EQ(confirmDiscard(target, recent, disk, nullptr), 13);
  EXPECT_EQ(console.screen().text(11, 28, 25), std::string(25, ' '));
  EXPECT_TRUE(files.writes.empty());
}

TEST_F(FileCommandsTest, TheAnswerDecidesWhetherTheTextIsSaved) {
  struct Case {
    std::uint8_t key;
    std::uint8_t result;
    bool saved;
  } cases[] = {
      {'a', 'A', true},  {'A', 'A', true},  {'y', 'Y', true}, {13, 13, true},
      {'n', 'N', false}, {'N', 'N', false}, {27, 27, false},
  };
  for (const Case& c : cases) {
    files.writes.clear();
    buffer->modified = true;
    console.key('x');      // ignored
    console.extended(59);  // ignored, both codes
    console.key(c.key);
    EXPECT_EQ(confirmDiscard(target, recent, disk, nullptr), c.result) << int(c.key);
    EXPECT_EQ(files.writes.size(), c.saved ? 1u : 0u) << int(c.key);
    EXPECT_EQ(buffer->modified, !c.saved) << int(c.key);
    EXPECT_TRUE(console.scriptEmpty());
  }
  EXPECT_EQ(console.screen().text(11, 28, 20), std::string("   Uložit změny? a/n"_cp852));
  EXPECT_EQ(console.screen().text(25, 2, 9), std::string(" ESC=zpět"_cp852));
}

TEST_F(FileCommandsTest, ASaveThatDidNotHappenKeepsTheCallerFromGoingOn) {
  // Going on after a failed write would throw the changes away.
  files.failWrites = "No space left on device";
  console.key('a');
  EXPECT_EQ(confirmDiscard(target, recent, disk, nullptr), 27);
  EXPECT_TRUE(buffer->modified);
  expectError("SOUBOR NELZE ULOŽIT: No space left on device"_cp852);

  // Save as left with Esc, or not there at all.
  files.failWrites.clear();
  recent.current().name = ShortStr(12, ' ');
  console.key('a');
  EXPECT_EQ(confirmDiscard(target, recent, disk, countingSaveAs(false)), 27);
  console.key('a');
  EXPECT_EQ(confirmDiscard(target, recent, disk, countingSaveAs(true)), 'A');
  EXPECT_EQ(saveAsCalls, 2);
  console.key(13);
  EXPECT_EQ(confirmDiscard(target, recent, disk, nullptr), 27);
  console.key('n');
  EXPECT_EQ(confirmDiscard(target, recent, disk, nullptr), 'N');
}

}  // namespace
