/*
 * Checks saving, loading, opening and recovering the editor's text against files held in memory,
 * with the answers to prompts scripted in advance. Three pieces of state run through the commands:
 * the buffer's modified flag, the recent list, whose first entry is the current file, and
 * FileOnDisk, which tells whether the text lacks part of its file or the file could not be read. A
 * successful save clears the flags; a failed or declined one leaves them, so a caller about to
 * drop the text can stop. Checking scriptEmpty shows that no expected prompt was skipped.
 */
#include "editor/file_commands.h"

#include <functional>
#include <string>
#include <vector>

#include "platform/cp852.h"
#include "platform/file_name_rule.h"
#include "platform/key_codes.h"
#include "tests/editor/edit_fixture.h"

namespace {

class FileCommandsTest : public EditTest {
 protected:
  FileCommandsTest() {
    // The list holds names padded with blanks to 12 characters; on disk the same file is plain
    // PROG.TVX.
    recent.current().name = "PROG.TVX    ";
    setText("10 A=1\r20 GOTO 10");
    buffer->markChanged();
    placeCursor(1, 3);
    view.topLine = 1;
  }

  // Takes the place of the save-as command. It writes nothing and leaves the text modified, so a
  // test sees what the caller makes of the result alone. The callback holds a pointer to the
  // fixture and must not outlive it.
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
  // In the buffer a CR stands between lines; in the file CR LF follows each line, the last one
  // included.
  EXPECT_EQ(files.files["PROG.TVX"], "10 A=1\r\n20 GOTO 10\r\n");
  EXPECT_FALSE(buffer->modified());
  EXPECT_EQ(recent.current().cursor, (CursorPlace{3, 1, 1}));
}

TEST_F(FileCommandsTest, AFailedSaveIsReportedAndKeepsTheTextModified) {
  files.failWrites = "Permission denied";
  EXPECT_FALSE(saveFile(target, recent, disk, nullptr));
  EXPECT_TRUE(buffer->modified());
  expectError("SOUBOR NELZE ULOŽIT: Permission denied"_cp852);
}

TEST_F(FileCommandsTest, ATextWithoutANameIsSavedThroughSaveAs) {
  recent.current().name = ShortStr(12, ' ');
  EXPECT_TRUE(saveFile(target, recent, disk, countingSaveAs(true)));
  EXPECT_FALSE(saveFile(target, recent, disk, countingSaveAs(false)));
  EXPECT_EQ(saveAsCalls, 2);
  // With a blank name and no save-as to ask for one, there is nowhere to write, so the save
  // reports failure and the disk is not touched.
  EXPECT_FALSE(saveFile(target, recent, disk, nullptr));
  EXPECT_TRUE(files.writes.empty());
}

TEST_F(FileCommandsTest, NoQuestionWithoutChanges) {
  buffer->markSaved();
  // An unchanged text gives 13, the same as Enter at the prompt, so the caller goes on as after a
  // yes. No key is scripted, so a prompt would have nothing to read.
  EXPECT_EQ(file_menu::confirmDiscard(target, recent, disk, nullptr), 13);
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
    buffer->markChanged();
    console.key('x');      // ignored
    console.extended(59);  // ignored, both codes
    console.key(c.key);
    // The result is the key itself with letters in upper case: 'a' gives 'A', while 13 and 27 stay
    // as they are. 13 saves like a yes, and 27 saves nothing like a no, but the caller can tell
    // them apart.
    EXPECT_EQ(file_menu::confirmDiscard(target, recent, disk, nullptr), c.result) << int(c.key);
    EXPECT_EQ(files.writes.size(), c.saved ? 1u : 0u) << int(c.key);
    EXPECT_EQ(buffer->modified(), !c.saved) << int(c.key);
    EXPECT_TRUE(console.scriptEmpty());
  }
  EXPECT_EQ(console.screen().text(11, 28, 20), std::string("   Uložit změny? a/n"_cp852));
  EXPECT_EQ(console.screen().text(25, 2, 9), std::string(" ESC=zpět"_cp852));
}

TEST_F(FileCommandsTest, ASaveThatDidNotHappenKeepsTheCallerFromGoingOn) {
  // Going on after a failed write would throw the changes away.
  files.failWrites = "No space left on device";
  console.key('a');
  // The user said yes, yet the result is 27, as for Esc. The caller has one value to stop on,
  // whether the user gave up or the save failed.
  EXPECT_EQ(file_menu::confirmDiscard(target, recent, disk, nullptr), 27);
  EXPECT_TRUE(buffer->modified());
  expectError("SOUBOR NELZE ULOŽIT: No space left on device"_cp852);

  // Save as left with Esc, or not there at all.
  files.failWrites.clear();
  recent.current().name = ShortStr(12, ' ');
  console.key('a');
  EXPECT_EQ(file_menu::confirmDiscard(target, recent, disk, countingSaveAs(false)), 27);
  console.key('a');
  // The callback saved nothing, so the text is still modified and the question comes again. This
  // time it reports success, and that report alone turns the result into 'A'.
  EXPECT_EQ(file_menu::confirmDiscard(target, recent, disk, countingSaveAs(true)), 'A');
  EXPECT_EQ(saveAsCalls, 2);
  console.key(13);
  EXPECT_EQ(file_menu::confirmDiscard(target, recent, disk, nullptr), 27);
  // Saying no needs neither a name nor a save, so it gets through even without a save-as.
  console.key('n');
  EXPECT_EQ(file_menu::confirmDiscard(target, recent, disk, nullptr), 'N');
}

TEST_F(FileCommandsTest, ASaveOverAFileThatCouldNotBeReadAsksFirst) {
  // The text is not the file's, so writing it could destroy what nobody saw.
  files.files["PROG.TVX"] = "unseen";
  struct Case {
    std::uint8_t key;
    bool written;
  } cases[] = {{'a', true}, {'Y', true}, {13, true}, {'n', false}, {27, false}, {'x', false}, {0, false}};
  // At this prompt a key that is neither yes nor no counts as no, whereas the unsaved-changes
  // prompt goes on waiting for a key it knows. The 0 in the table stands for F1.
  for (const Case& c : cases) {
    files.files["PROG.TVX"] = "unseen";
    // partlyLoaded comes first, unreadable second. The state is set for each case because a case
    // that writes clears it.
    disk = {false, true};
    buffer->markChanged();
    if (c.key == 0) {
      console.extended(59);  // F1: both codes are the answer
    } else {
      console.key(c.key);
    }
    EXPECT_EQ(saveFile(target, recent, disk, nullptr), c.written) << int(c.key);
    EXPECT_TRUE(console.scriptEmpty());
    EXPECT_EQ(files.files["PROG.TVX"], c.written ? "10 A=1\r\n20 GOTO 10\r\n" : "unseen") << int(c.key);
    EXPECT_EQ(buffer->modified(), !c.written) << int(c.key);
    EXPECT_EQ(disk.unreadable, !c.written) << int(c.key);
    // Once written, the file is the text's own: no more questions.
    if (c.written) {
      // No key is scripted for this second save, so it must run without a question.
      EXPECT_TRUE(saveFile(target, recent, disk, nullptr)) << int(c.key);
    }
  }
  EXPECT_EQ(console.screen().text(11, 28, 21), std::string(" přepsat PROG.TVX    "_cp852));
  EXPECT_EQ(console.screen().text(12, 28, 7), "   a/n?");

  // The save before a compile asks the same; the unsaved-changes prompt
  // does not go on without the write.
  files.writes.clear();
  // The loop ended on a refusal, so the file still counts as unreadable and the text as modified,
  // and both calls below have to ask. The second one takes two keys: 'a' to save the changes, then
  // 'n' to overwriting, which makes the result 27.
  console.key('n');
  saveBeforeCompile(target, recent, disk);
  console.key('a');
  console.key('n');
  EXPECT_EQ(file_menu::confirmDiscard(target, recent, disk, nullptr), 27);
  EXPECT_TRUE(console.scriptEmpty());
  EXPECT_TRUE(files.writes.empty());
}

// A text loaded in part would cut the file down to that part if it were written back, so this
// save, which the user did not ask for, leaves the file alone and the text modified.
TEST_F(FileCommandsTest, TheSaveBeforeACompileWritesOnlyAChangedWholeText) {
  struct Case {
    const char* name;
    bool modified;
    FileOnDisk disk;
    bool written;
  } cases[] = {
      {"changed", true, {}, true},
      {"unchanged", false, {}, false},
      {"loaded in part", true, {true, false}, false},
  };
  for (const Case& c : cases) {
    files.writes.clear();
    if (c.modified) {
      buffer->markChanged();
    } else {
      buffer->markSaved();
    }
    disk = c.disk;
    saveBeforeCompile(target, recent, disk);
    EXPECT_EQ(files.writes.size(), c.written ? 1u : 0u) << c.name;
    EXPECT_EQ(buffer->modified(), c.modified && !c.written) << c.name;
    EXPECT_EQ(disk.partlyLoaded, c.disk.partlyLoaded) << c.name;
  }
  // The user's own save writes a text loaded in part, which is then whole.
  disk = {true, false};
  EXPECT_TRUE(saveFile(target, recent, disk, nullptr));
  EXPECT_FALSE(disk.partlyLoaded);

  files.readOnly.insert("PROG.TVX");
  buffer->markChanged();
  // The save above made the text whole again; if it still counted as loaded in part, the write
  // would be skipped and no error would appear.
  saveBeforeCompile(target, recent, disk);
  EXPECT_TRUE(buffer->modified());
  expectError("SOUBOR NELZE ULOŽIT: PROG.TVX: Permission denied"_cp852);
}

TEST_F(FileCommandsTest, LoadingTellsWhatTheTextLacksOfTheFile) {
  constexpr std::string_view kUnreadable = "SOUBOR NELZE PŘEČÍST: PROG.TVX: Is a directory"_cp852;
  // The long line has 5 + 300 characters and is cut to 255, which leaves 250 of the a's. Ctrl+Z is
  // written in octal as \032 because after a hex escape the B that follows would be read as one
  // more digit.
  struct Case {
    const char* name;
    std::string bytes;  // empty: no file
    std::string readError;
    FileOnDisk disk;
    std::string text;
    std::string_view status;  // the error line, or "" for none
  } cases[] = {
      {"whole", "X=1\r\n", "", {false, false}, "X=1", ""},
      {"missing", "", "", {false, false}, "", ""},
      {"unreadable", "X=1\r\n", "Is a directory", {false, true}, "", kUnreadable},
      {"a long line", "X=1 '" + std::string(300, 'a') + "\r\n", "", {true, false}, "X=1 '" + std::string(250, 'a'), ""},
      {"text after Ctrl+Z", "X=1\r\n\032B=2\r\n", "", {true, false}, "X=1", ""},
  };
  for (const Case& c : cases) {
    files.files.clear();
    files.readErrors.clear();
    if (!c.bytes.empty()) files.files["PROG.TVX"] = c.bytes;
    if (!c.readError.empty()) files.readErrors["PROG.TVX"] = c.readError;
    view.statusMsgShown = false;
    // Wipes what the previous case drew, so that the error line compared below comes from this
    // load.
    console.screen().fullScreenWindow();
    console.screen().clearWindow();
    setText("old text");
    // Both flags start out set, so a load has to clear them and not just leave them alone. A
    // missing file clears them too: it counts as an empty text that lacks nothing.
    disk = {true, true};
    if (c.disk.partlyLoaded) console.key(' ');  // closes "SOUBOR NENÍ ZOBRAZEN CELÝ"
    loadFile(target, "PROG.TVX", disk);
    EXPECT_TRUE(console.scriptEmpty()) << c.name;
    EXPECT_EQ(disk.partlyLoaded, c.disk.partlyLoaded) << c.name;
    EXPECT_EQ(disk.unreadable, c.disk.unreadable) << c.name;
    EXPECT_EQ(text(), c.text) << c.name;
    if (c.status.empty()) {
      EXPECT_FALSE(view.statusMsgShown) << c.name;
    } else {
      expectError(c.status);
    }
  }
}

// Taken names are recognised whatever their case: with PROG.TVX.save and prog.tvx.SAVE.1 present,
// the first free name is PROG.TVX.save.2. The base is the spelling found on disk, or TOVAK when
// the text has no name.
TEST_F(FileCommandsTest, TheRecoveryFileNeverReplacesAFile) {
  struct Case {
    const char* name;
    const char* current;
    std::vector<std::string> present;
    std::string written;
  } cases[] = {
      {"first", "PROG.TVX", {"PROG.TVX"}, "PROG.TVX.save"},
      {"taken", "PROG.TVX", {"PROG.TVX", "PROG.TVX.save", "prog.tvx.SAVE.1"}, "PROG.TVX.save.2"},
      {"spelt as on disk", "PROG.TVX", {"prog.tvx"}, "prog.tvx.save"},
      {"no name", "", {"TOVAK.save"}, "TOVAK.save.1"},
      {"new file", "NEW.TVX", {}, "NEW.TVX.save"},
  };
  for (const Case& c : cases) {
    files.files.clear();
    for (const std::string& name : c.present) files.files[name] = "keep";
    const RecoveryFile recovery = writeRecoveryFile(*buffer, c.current, files);
    // This holds in each round because writing a recovery file does not mark the text as saved.
    EXPECT_TRUE(recovery.needed) << c.name;
    EXPECT_TRUE(recovery.written) << c.name;
    EXPECT_EQ(recovery.name, c.written) << c.name;
    EXPECT_EQ(files.files[c.written], "10 A=1\r\n20 GOTO 10\r\n") << c.name;
    for (const std::string& name : c.present) EXPECT_EQ(files.files[name], "keep") << c.name;
  }

  files.failWrites = "Read-only file system";
  const RecoveryFile failed = writeRecoveryFile(*buffer, "PROG.TVX", files);
  EXPECT_FALSE(failed.written);
  // written serves both as the yes or no checked above and as the carrier of the reason.
  EXPECT_EQ(failed.written.error, "Read-only file system");
}

TEST_F(FileCommandsTest, TheRecoveryFileHoldsTheLineBeingTyped) {
  buffer->markSaved();
  EXPECT_FALSE(writeRecoveryFile(*buffer, "PROG.TVX", files).needed);
  EXPECT_TRUE(files.files.empty());

  // Typing stays in the cursor line until the next turn writes it back.
  buffer->editLine() = "20 GOTO 10 ' again";
  EXPECT_TRUE(writeRecoveryFile(*buffer, "PROG.TVX", files).written);
  EXPECT_EQ(files.files["PROG.TVX.save"], "10 A=1\r\n20 GOTO 10 ' again\r\n");
  EXPECT_EQ(text(), "10 A=1\r20 GOTO 10");
}

// The File menu's commands: the file chooser's keys come from the script.
class FileMenuCommandsTest : public FileCommandsTest {
 protected:
  // OTHER.TVX gets a cursor place unlike the current file's {3, 1, 1}, so a test can tell which of
  // the two was restored.
  FileMenuCommandsTest() { recent.entries[1] = {"OTHER.TVX   ", {1, 2, 0}}; }
  // Gives the names in list order, trimmed and with a space after each, so one comparison shows
  // both order and duplicates. Empty slots are skipped, so a gap between names would not show.
  std::string recentNames() {
    std::string names;
    for (const RecentFile& entry : recent.entries) {
      if (!isEmptyFileName(entry.name.view())) names += std::string(trimFileName(entry.name.view())) + " ";
    }
    return names;
  }
  static constexpr std::string_view kText = "10 A=1\r\n20 GOTO 10\r\n";
};

TEST_F(FileMenuCommandsTest, SaveAsANewNameWritesItAndMakesItCurrent) {
  // Choosing a new name already creates NEW.TVX as an empty file; the save then fills it.
  console.text("new\r");
  EXPECT_TRUE(file_menu::saveFileAs(target, recent, disk));
  EXPECT_TRUE(console.scriptEmpty());
  EXPECT_EQ(files.files["NEW.TVX"], kText);
  EXPECT_FALSE(buffer->modified());
  EXPECT_EQ(recentNames(), "NEW.TVX PROG.TVX OTHER.TVX ");
  EXPECT_EQ(recent.current().cursor, (CursorPlace{3, 1, 1}));
  // The old name moves down one slot and keeps the place too, so both entries hold the cursor as
  // it was at the change of name.
  EXPECT_EQ(recent.entries[1].cursor, (CursorPlace{3, 1, 1}));
  EXPECT_EQ(view.cursorLine, 1);
  EXPECT_EQ(console.screen().text(4, 24, 6), " Ulo\xA7 ");  // the chooser's title
}

TEST_F(FileMenuCommandsTest, SaveAsAnotherExistingFileAsksFirst) {
  struct Case {
    std::uint8_t key;
    // The yes has to come last: it makes OLD.TVX the current file, and saving onto the current
    // name would no longer ask.
    bool written;
  } cases[] = {{'n', false}, {key::kEsc, false}, {'x', false}, {'a', true}};
  for (const Case& c : cases) {
    files.files["OLD.TVX"] = "old";
    console.text("old\r");
    console.key(c.key);
    EXPECT_EQ(file_menu::saveFileAs(target, recent, disk), c.written) << int(c.key);
    EXPECT_TRUE(console.scriptEmpty()) << int(c.key);
    EXPECT_EQ(files.files["OLD.TVX"], c.written ? std::string(kText) : "old") << int(c.key);
    EXPECT_EQ(recent.current().name, c.written ? "OLD.TVX     " : "PROG.TVX    ") << int(c.key);
    EXPECT_EQ(buffer->modified(), !c.written) << int(c.key);
  }
  EXPECT_EQ(console.screen().text(11, 28, 21), std::string(" přepsat OLD.TVX     "_cp852));
}

TEST_F(FileMenuCommandsTest, SaveAsOntoTheCurrentNameAsksOnlyOverAFileItCouldNotRead) {
  files.files["PROG.TVX"] = "unseen";
  disk = {false, true};
  console.key(key::kEnter);  // the chooser starts on the current name
  console.key('n');
  EXPECT_FALSE(file_menu::saveFileAs(target, recent, disk));
  EXPECT_TRUE(console.scriptEmpty());
  EXPECT_EQ(files.files["PROG.TVX"], "unseen");
  EXPECT_EQ(console.screen().text(11, 28, 21), std::string(" přepsat PROG.TVX    "_cp852));

  // With both flags clear the text belongs to this file, so it is written without a question even
  // though the file exists and holds something else.
  disk = {};
  console.key(key::kEnter);
  EXPECT_TRUE(file_menu::saveFileAs(target, recent, disk));
  EXPECT_TRUE(console.scriptEmpty());
  EXPECT_EQ(files.files["PROG.TVX"], kText);
  EXPECT_EQ(recentNames(), "PROG.TVX OTHER.TVX ");
}

// A disk that takes an empty file but no text.
struct FullDisk : MemoryFiles {
  // The chooser makes a new file by writing no bytes, which works here, while the save that
  // follows carries text and fails. That separates a failed save from a failed creation, which
  // failWrites cannot do as it stops both.
  FileResult write(std::string_view name, std::string_view bytes) override {
    if (bytes.empty()) return MemoryFiles::write(name, bytes);
    return {false, std::string(name) + ": No space left on device"};
  }
};

TEST_F(FileMenuCommandsTest, AFailedSaveAsChangesNothingAndOffersTheChooserAgain) {
  constexpr std::string_view kBadName = "Nepřípustné jméno souboru"_cp852;
  // The directory refuses the new file: Esc gives up.
  files.failWrites = "Read-only file system";
  // Enter makes the chooser try to create NEW.TVX, which fails. The message then waits for a key,
  // and Esc there ends the command instead of opening the chooser again.
  console.text("new\r\x1b");
  EXPECT_FALSE(file_menu::saveFileAs(target, recent, disk));
  EXPECT_TRUE(console.scriptEmpty());
  EXPECT_EQ(console.screen().text(11, 28, kBadName.size()), kBadName);
  expectError("SOUBOR NELZE VYTVOŘIT: Read-only file system"_cp852);
  EXPECT_TRUE(files.files.empty());
  EXPECT_TRUE(buffer->modified());
  EXPECT_EQ(recentNames(), "PROG.TVX OTHER.TVX ");

  // Another key chooses again (the names typed need no layout).
  files.failWrites.clear();
  files.files["OLD.TVX"] = "old";
  files.readOnly.insert("OLD.TVX");
  // The 'a' agrees to overwriting, but the file is read-only and the write fails. The blank closes
  // the message, the chooser opens again, and the last Esc leaves it.
  console.text("old\ra");
  console.key(' ');
  console.text("\x1b");
  EXPECT_FALSE(file_menu::saveFileAs(target, recent, disk));
  EXPECT_TRUE(console.scriptEmpty());
  EXPECT_EQ(files.files["OLD.TVX"], "old");

  // The chooser's empty file does not outlive a write that failed.
  FullDisk full;
  // Shares the buffer, view and screen with target and differs in its files alone, so the checks
  // on the buffer below still apply.
  EditTarget onFullDisk{*buffer, view, ui, full};
  console.text("new\r\x1b");
  EXPECT_FALSE(file_menu::saveFileAs(onFullDisk, recent, disk));
  // If the empty file stayed, a failed save would leave behind a NEW.TVX that was not there
  // before.
  EXPECT_TRUE(full.files.empty());
  EXPECT_TRUE(buffer->modified());
  EXPECT_EQ(recent.current().name, "PROG.TVX    ");
}

TEST_F(FileMenuCommandsTest, OpenMakesTheChosenFileCurrent) {
  buffer->markSaved();
  files.files["B.TVX"] = "B=1\r\n";
  // Third in the list with a place of its own. Opening it moves the entry to the front with that
  // place, and stores the present cursor in the entry of PROG.TVX.
  recent.entries[2] = {"B.TVX       ", {0, 4, 2}};
  console.text("b\r");
  EXPECT_EQ(file_menu::openFile(target, recent, disk, nullptr), AfterFileCommand::kLoadingPoint);
  EXPECT_TRUE(console.scriptEmpty());
  EXPECT_EQ(recentNames(), "B.TVX PROG.TVX OTHER.TVX ");
  EXPECT_EQ(recent.current().cursor, (CursorPlace{0, 4, 2}));
  EXPECT_EQ(recent.entries[1].cursor, (CursorPlace{3, 1, 1}));

  // A new name: an empty file of it.
  console.text("fresh\r");
  EXPECT_EQ(file_menu::openFile(target, recent, disk, nullptr), AfterFileCommand::kLoadingPoint);
  EXPECT_EQ(files.files["FRESH.TVX"], "");
  EXPECT_EQ(recent.current().name, "FRESH.TVX   ");
  // A name that was not in the list starts at the beginning of the text, not at the place of the
  // file before it.
  EXPECT_EQ(recent.current().cursor, CursorPlace{});
}

TEST_F(FileMenuCommandsTest, TheChoosersMaskStaysTheTextsForTheNextChoice) {
  buffer->markSaved();
  const std::function<void()> commands[] = {
      [&] { EXPECT_EQ(file_menu::openFile(target, recent, disk, nullptr), AfterFileCommand::kRedrawPoint); },
      [&] { EXPECT_FALSE(file_menu::saveFileAs(target, recent, disk)); },
  };
  for (const auto& command : commands) {
    // Sets the mask anew for each command, so that *.TXT can come only from that command's own
    // chooser. The Esc that follows shows that the mask is kept even when no file is chosen.
    buffer->setFileMaskFor("PROG.TVX", "");
    console.text("*.txt\r\x1b");
    command();
    EXPECT_TRUE(console.scriptEmpty());
    EXPECT_EQ(std::string(trimFileName(buffer->fileMask().view())), "*.TXT");
  }
}

TEST_F(FileMenuCommandsTest, OpenKeepsTheTextWhenItStops) {
  files.files["B.TVX"] = "B=1\r\n";
  files.readErrors["B.TVX"] = "Input/output error";
  struct Case {
    const char* name;
    std::string keys;
    std::string_view error;  // on the status line, or ""
  } cases[] = {
      {"Esc at the unsaved-changes prompt", "\x1b", ""},
      {"Esc in the chooser", "n\x1b", ""},
      {"a file that cannot be read", "nb\r", "SOUBOR NELZE PŘEČÍST: B.TVX: Input/output error"_cp852},
      {"a new file that cannot be made", "nnew\r", "SOUBOR NELZE VYTVOŘIT: Read-only file system"_cp852},
  };
  for (const Case& c : cases) {
    // The leading n in the keys has already declined the save, so the write refused in the last
    // case is the creation of the new file.
    files.failWrites = c.keys == "nnew\r" ? "Read-only file system" : "";
    view.statusMsgShown = false;
    console.text(c.keys);
    EXPECT_EQ(file_menu::openFile(target, recent, disk, nullptr), AfterFileCommand::kRedrawPoint) << c.name;
    EXPECT_TRUE(console.scriptEmpty()) << c.name;
    EXPECT_EQ(recentNames(), "PROG.TVX OTHER.TVX ") << c.name;
    // Answering n allows the changes to be dropped, but they must survive until the other file is
    // known to open; otherwise a failure there would cost the user the text.
    EXPECT_TRUE(buffer->modified()) << c.name;
    EXPECT_EQ(text(), "10 A=1\r20 GOTO 10") << c.name;
    EXPECT_TRUE(files.writes.empty()) << c.name;
    if (c.error.empty()) {
      EXPECT_FALSE(view.statusMsgShown) << c.name;
    } else {
      expectError(c.error);
    }
  }
}

TEST_F(FileMenuCommandsTest, ARecentFileOpensWithItsCursorOrLeavesTheListWhenGone) {
  buffer->markSaved();
  files.files["OTHER.TVX"] = "";
  recent.entries[2] = {"GONE.TVX    ", {}};
  recent.entries[3] = {"LOCKED.TVX  ", {}};
  recent.entries[4] = {"LAST.TVX    ", {}};
  files.files["LOCKED.TVX"] = "";
  files.readErrors["LOCKED.TVX"] = "Permission denied";

  // The number counts from 1, so 3 means entries[2], GONE.TVX. The missing file is taken out and
  // the later ones move up, which is why the same 3 means LOCKED.TVX in the next call.
  EXPECT_EQ(file_menu::openRecentFile(target, recent, disk, nullptr, 3), AfterFileCommand::kFileMenuAgain);
  EXPECT_EQ(recentNames(), "PROG.TVX OTHER.TVX LOCKED.TVX LAST.TVX ");
  EXPECT_TRUE(isEmptyFileName(recent.entries[6].name.view()));

  // One that is there but cannot be read stays in the list.
  EXPECT_EQ(file_menu::openRecentFile(target, recent, disk, nullptr, 3), AfterFileCommand::kRedrawPoint);
  expectError("SOUBOR NELZE PŘEČÍST: LOCKED.TVX: Permission denied"_cp852);
  EXPECT_EQ(recentNames(), "PROG.TVX OTHER.TVX LOCKED.TVX LAST.TVX ");

  EXPECT_EQ(file_menu::openRecentFile(target, recent, disk, nullptr, 2), AfterFileCommand::kLoadingPoint);
  EXPECT_EQ(recentNames(), "OTHER.TVX PROG.TVX LOCKED.TVX LAST.TVX ");
  // This is the place the fixture gave OTHER.TVX; it came to the front together with the name.
  EXPECT_EQ(recent.current().cursor, (CursorPlace{1, 2, 0}));

  // Changes are asked about first; Esc stops before anything else.
  buffer->markChanged();
  console.key(key::kEsc);
  EXPECT_EQ(file_menu::openRecentFile(target, recent, disk, nullptr, 3), AfterFileCommand::kRedrawPoint);
  EXPECT_TRUE(console.scriptEmpty());
  EXPECT_EQ(recentNames(), "OTHER.TVX PROG.TVX LOCKED.TVX LAST.TVX ");
}

TEST_F(FileMenuCommandsTest, TheListingBecomesTheCurrentFile) {
  // The fixture leaves the text modified, so both calls ask about the changes first, and Esc keeps
  // PROG.TVX current.
  console.key(key::kEsc);
  EXPECT_EQ(file_menu::showListing(target, recent, disk, nullptr), AfterFileCommand::kRedrawPoint);
  EXPECT_EQ(recent.current().name, "PROG.TVX    ");

  files.files["tovak.lst"] = "listing";
  console.key('n');
  EXPECT_EQ(file_menu::showListing(target, recent, disk, nullptr), AfterFileCommand::kLoadingPoint);
  // The file is spelt in lower case on disk, but the list holds it in upper case, as it does other
  // names.
  EXPECT_EQ(recentNames(), "TOVAK.LST PROG.TVX OTHER.TVX ");
}

}  // namespace
