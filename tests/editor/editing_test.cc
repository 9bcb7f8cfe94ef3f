/*
 * Calls the editing operations one at a time on the small text that EditTest keeps in memory,
 * without the editor's main loop. A test sets the text, places the cursor, which takes that line
 * out into the edit line, and calls an operation with the shared target. Typing changes only the
 * edit line, so a test that wants it in text() has to commit it or use an operation that does.
 * Clipboard tests seed or read the clipboard file in MemoryFiles, and refusals are checked on the
 * status row of the fake screen.
 */
#include "editor/editing.h"

#include <functional>
#include <random>
#include <string>

#include "platform/cp852.h"
#include "tests/editor/edit_fixture.h"

namespace {

using EditingTest = EditTest;

constexpr char kCr = '\r';
const std::string kFull = std::string(kBufferFullMessage);

// A text of exactly `length` bytes: lines of 9 x's.
std::string filler(std::size_t length) {
  std::string text;
  while (text.size() < length) text += text.size() % 10 == 9 ? kCr : 'x';
  return text;
}

// A split or a join asks for a whole new turn, while a change inside the line goes on at the
// continue point. Backspace at the very start also returns kTurn although nothing changed.
TEST_F(EditingTest, LineSplitsAndJoins) {
  enum Key { kEnter, kBackspace, kDelete };
  struct Case {
    const char* name;
    std::string text;
    std::uint16_t line, column;
    Key key;
    std::string after;
    std::uint16_t cursorLine, cursorColumn;
    Resume resume;
  } cases[] = {
      {"enter splits", "ABCD", 0, 2, kEnter, "AB\rCD", 1, 0, Resume::kTurn},
      {"enter at the end adds a line", "AB", 0, 2, kEnter, "AB\r", 1, 0, Resume::kTurn},
      {"enter on an empty text", "", 0, 0, kEnter, "\r", 1, 0, Resume::kTurn},
      {"backspace in the line", "ABC", 0, 2, kBackspace, "AC", 0, 1, Resume::kContinuePoint},
      {"backspace joins line 3 to line 2", "a\rbc\rde\rfg", 2, 0, kBackspace, "a\rbcde\rfg", 1, 2, Resume::kTurn},
      {"backspace joins to line 0", "ab\rcd", 1, 0, kBackspace, "abcd", 0, 2, Resume::kTurn},
      {"backspace joins to an empty line 0", "\rcd", 1, 0, kBackspace, "cd", 0, 0, Resume::kTurn},
      {"backspace joins an empty line", "ab\r\rcd", 2, 0, kBackspace, "ab\rcd", 1, 0, Resume::kTurn},
      {"backspace at the very start", "ab\rcd", 0, 0, kBackspace, "ab\rcd", 0, 0, Resume::kTurn},
      {"delete in the line", "ABC", 0, 1, kDelete, "AC", 0, 1, Resume::kContinuePoint},
      {"delete joins the next line", "ab\rcd\ref", 1, 2, kDelete, "ab\rcdef", 1, 2, Resume::kTurn},
      {"delete joins an empty next line", "ab\r\rcd", 0, 2, kDelete, "ab\rcd", 0, 2, Resume::kTurn},
      {"delete at the end of the last line", "ab\rcd", 1, 2, kDelete, "ab\rcd", 1, 2, Resume::kContinuePoint},
  };
  for (const Case& c : cases) {
    // Names the case in a failure, since many of the texts look alike.
    SCOPED_TRACE(c.name);
    setText(c.text);
    placeCursor(c.line, c.column);
    // 13 is the CR character, which Enter delivers through the same function as ordinary typing.
    Resume resume = c.key == kEnter       ? insertCharacter(target, 13)
                    : c.key == kBackspace ? backspace(target)
                                          : deleteForward(target);
    // An edit inside the line is still only in the edit line here; without the commit, text()
    // would show the old line.
    commitPending();
    EXPECT_EQ(text(), c.after);
    EXPECT_EQ(view.cursorLine, c.cursorLine);
    EXPECT_EQ(view.cursorColumn, c.cursorColumn);
    EXPECT_EQ(resume, c.resume);
    // Keys with nothing to act on, such as Backspace at the very start, must not mark the text as
    // changed.
    EXPECT_EQ(buffer->modified(), c.after != c.text);
    // One buffer serves the whole table, so the flag is cleared before a case that expects it to
    // stay false.
    buffer->markSaved();
  }
}

// A join has to start from the edited line, not from the older copy that the buffer still holds.
TEST_F(EditingTest, JoinsKeepWhatWasTypedInTheLine) {
  setText("ab\rcd");
  placeCursor(1, 0);
  insertCharacter(target, 'X');
  view.cursorColumn = 0;  // Home moves without writing the line back
  backspace(target);
  EXPECT_EQ(text(), "abXcd");
  // After the join the edit line holds the joined line, ready for more typing.
  EXPECT_EQ(buffer->editLine(), "abXcd");

  setText("ab\rcd");
  placeCursor(0, 2);
  insertCharacter(target, 'Y');
  // The cursor is now in column 3, the end of the line as typed, though the buffer's copy is only
  // 2 long. Judging the line end by that copy would go wrong here.
  deleteForward(target);
  EXPECT_EQ(text(), "abYcd");
}

TEST_F(EditingTest, JoinsMakeLinesOf255CharactersAndNoLonger) {
  // The cursor line of 255 characters is the longest the editor takes out,
  // and a join must not depend on holding one more; a longer line could be
  // neither edited whole nor loaded again.
  const std::string x253(253, 'x');
  // Lengths in the table add up without the line break: 2 + 253 gives 255 and is joined, 3 + 253
  // gives 256 and is refused.
  const std::string x255(255, 'x');
  // Converted to CP852 because expectError compares it with the screen's bytes.
  const std::string kTooLong = std::string("ŘÁDKY NELZE SPOJIT: ŘÁDEK BY BYL DELŠÍ NEŽ 255 ZNAKŮ"_cp852);
  enum Key { kBackspace, kDelete };
  struct Case {
    const char* name;
    std::string text;
    std::uint16_t line, column;
    Key key;
    std::string after;  // the text unchanged: refused
  } cases[] = {
      {"backspace to 255", "ab\r" + x253 + "\rz", 1, 0, kBackspace, "ab" + x253 + "\rz"},
      {"backspace to 256", "abc\r" + x253 + "\rz", 1, 0, kBackspace, "abc\r" + x253 + "\rz"},
      {"backspace to 256 on line 0", "a\r" + x255, 1, 0, kBackspace, "a\r" + x255},
      {"delete to 255", x253 + "\rab", 0, 253, kDelete, x253 + "ab"},
      {"delete to 256", x255 + "\rc", 0, 255, kDelete, x255 + "\rc"},
      {"delete of an empty line after 255", x255 + "\r\rq", 0, 255, kDelete, x255 + "\rq"},
      // At the shown end of a longer line Delete takes out the first
      // character not shown, which makes it shorter.
      {"delete behind a longer line", x255 + "123\rq", 0, 255, kDelete, x255 + "23\rq"},
      {"backspace to a longer line", x255 + "123\rq", 1, 0, kBackspace, x255 + "123\rq"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setText(c.text);
    placeCursor(c.line, c.column);
    // A refused case leaves the flag set, and the next successful one expects it to be clear.
    view.statusMsgShown = false;
    c.key == kBackspace ? backspace(target) : deleteForward(target);
    EXPECT_EQ(text(), c.after);
    // True for any change of the text, so the Delete behind a longer line counts too, although it
    // takes out a character and joins nothing.
    const bool joined = c.after != c.text;
    if (!joined) {
      expectError(kTooLong);
      EXPECT_EQ(view.cursorLine, c.line);
      EXPECT_EQ(view.cursorColumn, c.column);
    }
    if (joined) {
      EXPECT_FALSE(view.statusMsgShown);
      // The edit line must match the buffer again, or the next commit would write an outdated line
      // over the joined one.
      EXPECT_EQ(buffer->editLine(), buffer->bufferLine());
    }
  }

  // What was typed into the line goes in; only the join is refused.
  const std::string x249(249, 'x');
  // 6 + 249 makes 255, which could be joined; the typed Y makes it 256. 249 is also the longest
  // line that still takes a character.
  setText("abcdef\r" + x249);
  placeCursor(1, 249);
  insertCharacter(target, 'Y');
  view.cursorColumn = 0;  // Home moves without writing the line back
  backspace(target);
  EXPECT_EQ(text(), "abcdef\r" + x249 + "Y");
  expectError(kTooLong);
}

// The typing limit of 250 is lower than the 255 a join may reach. At the limit Enter is ignored as
// well, and the cursor stays put.
TEST_F(EditingTest, TypingStopsAt250Characters) {
  const std::string line(250, 'a');
  setText(line);
  placeCursor(0, 10);
  EXPECT_EQ(insertCharacter(target, 'b'), Resume::kContinuePoint);
  EXPECT_EQ(insertCharacter(target, 13), Resume::kContinuePoint);
  commitPending();
  EXPECT_EQ(text(), line);
  EXPECT_EQ(view.cursorColumn, 10);

  // One character below the limit, so exactly one more goes in.
  setText(std::string(249, 'a'));
  placeCursor(0, 0);
  insertCharacter(target, '\t');  // TAB and control codes go in as they are
  commitPending();
  EXPECT_EQ(text(), "\t" + std::string(249, 'a'));
}

TEST_F(EditingTest, AFullBufferKeepsTheTextAndSaysSo) {
  // Not one byte is free, so a line can be written back only if it has not grown.
  setText(filler(TextBuffer::kCapacity));
  placeCursor(2, 3);
  const std::string before = text();

  insertCharacter(target, 'q');
  // Typing alone reports nothing; the commit is what finds that the tenth character has no room.
  commitCursorLine(target);
  expectError(kFull);
  EXPECT_EQ(text(), before);
  EXPECT_EQ(buffer->editLine(), "xxxqxxxxxx");  // kept for a later try

  // A line break that does not fit leaves the cursor on its line.
  placeCursor(2, 3);
  view.statusMsgShown = false;
  // Taking the line out again dropped the q, so only the line break itself lacks room here.
  EXPECT_EQ(insertCharacter(target, 13), Resume::kContinuePoint);
  expectError(kFull);
  EXPECT_EQ(text(), before);
  EXPECT_EQ(view.cursorLine, 2);
  EXPECT_EQ(buffer->editLine(), "xxxxxxxxx");

  // A join needs no room.
  placeCursor(2, 0);
  backspace(target);
  EXPECT_EQ(buffer->textLength(), TextBuffer::kCapacity - 1);
}

// Clipboard

TEST_F(EditingTest, CopyWritesThePiecesWithTheNulMark) {
  // Longer than one clipboard line: the first part has 254 characters and the NUL, 255 bytes
  // together, and the remaining 46 follow on a line of their own.
  const std::string big(300, 'b');
  struct Case {
    std::string text;
    // Half-open range of byte offsets, the CR counting as one byte: 0 to 4 takes all of "AB\rC".
    std::uint16_t from, to;
    // A piece that ended at a line break is written plain, one that did not gets a NUL before its
    // CR LF. Expected strings with a NUL need their length given, as the plain constructor would
    // stop there.
    std::string file;
  } cases[] = {
      {"AB\rC", 0, 4, std::string("AB\r\nC\0\r\n", 8)},
      {"AB\rC", 0, 3, "AB\r\n"},
      {"hello\rworld", 2, 8, std::string("llo\r\nwo\0\r\n", 10)},
      {"a\r\rb", 1, 3, "\r\n\r\n"},
      {"a\x07\t\032b", 1, 4, std::string("\x07\t\032\0\r\n", 6)},  // bytes as they stand
      // A piece longer than a clipboard line is split into NUL-marked parts.
      {big + "\r", 0, 301, big.substr(0, 254) + std::string(1, '\0') + "\r\n" + big.substr(254) + "\r\n"},
  };
  for (const Case& c : cases) {
    setText(c.text);
    select(c.from, c.to);
    EXPECT_EQ(copySelection(target), Resume::kTurnStart);
    EXPECT_EQ(files.files[std::string(kClipboardFileName)], c.file) << c.text;
    EXPECT_EQ(text(), c.text);
    EXPECT_TRUE(view.hasSelection());
  }
}

// Real NULs at a line end are the hard case, because they look like the mark: 254 m's and a NUL
// are the same bytes as one part of a split line.
TEST_F(EditingTest, CopyThenPasteGivesBackExactlyTheSelectedBytes) {
  const std::string line255(255, 'm');
  const std::string nul(1, '\0');
  const std::string texts[] = {
      "hello\rworld",           "10 GOTO 20\r20 PRINT \"A\"\r",
      line255 + "\r" + line255, std::string(600, 'q') + "\rend",
      "a" + nul + "\rb" + nul,  line255.substr(1) + nul + "\r",
      "a\x1A.\r\x1A\rc\x1A",    "\x1A",  // Ctrl+Z, which ends a text file, is text here
  };
  for (const std::string& original : texts) {
    // Every selection that starts at a line start or in the middle of line 0.
    for (std::uint16_t from : {0, 2}) {
      // Short texts are tried with every end, while the 604-byte one moves on by 1 + 604 / 40 =
      // 16. A text too short for the start offset runs no round.
      for (std::uint16_t to = from + 1; to <= original.size(); to += 1 + original.size() / 40) {
        setText(original);
        select(from, to);
        copySelection(target);
        placeCursor(0, 0);
        // With the selection still standing, the paste would replace it instead of inserting at
        // the start.
        view.dropSelection();
        EXPECT_EQ(paste(target), Resume::kTurnStart);
        EXPECT_EQ(text(), original.substr(from, to - from) + original) << from << ".." << to;
      }
    }
  }
}

TEST_F(EditingTest, CopyWithoutSelectionKeepsTheClipboard) {
  files.files["tovak.tmp"] = "old\r\n";
  setText("abc");
  placeCursor(0, 1);
  insertCharacter(target, 'Z');  // pending in the line
  copySelection(target);
  EXPECT_EQ(files.files["tovak.tmp"], "old\r\n");
  EXPECT_EQ(text(), "aZbc");  // the copy wrote the line back first
}

TEST_F(EditingTest, CutDeletesOnlyWhatWasCopied) {
  setText("one\rtwo\rthree");
  // Offset 2 is the e of "one" and offset 9 the h of "three", so "on" and "hree" remain.
  select(2, 9);  // "e\rtwo\rt"
  EXPECT_EQ(cutSelection(target), Resume::kTurnStart);
  EXPECT_EQ(text(), "onhree");
  EXPECT_EQ(files.files["tovak.tmp"], std::string("e\r\ntwo\r\nt\0\r\n", 12));
  EXPECT_EQ(view.cursorLine, 0);
  EXPECT_EQ(view.cursorColumn, 2);
  EXPECT_EQ(view.drawnTopLine, 60000);
  EXPECT_FALSE(view.hasSelection());

  // A clipboard that cannot be written: the text and the selection stay.
  files.failWrites = "No space left on device";
  setText("one\rtwo");
  select(1, 5);
  // The clipboard has to be written before anything is deleted; otherwise a failed write would
  // lose the block.
  cutSelection(target);
  EXPECT_EQ(text(), "one\rtwo");
  EXPECT_TRUE(view.hasSelection());
  expectError("SCHRÁNKU NELZE ZAPSAT: No space left on device"_cp852);
}

TEST_F(EditingTest, DeleteSelectionPutsTheCursorAtItsStart) {
  setText("ab\rcd\ref");
  EXPECT_FALSE(deleteSelection(target));
  EXPECT_EQ(text(), "ab\rcd\ref");

  select(4, 7);  // "d\re"
  view.cursorLine = 2;
  view.cursorColumn = 1;
  EXPECT_TRUE(deleteSelection(target));
  EXPECT_EQ(text(), "ab\rcf");
  EXPECT_EQ(view.cursorLine, 1);
  EXPECT_EQ(view.cursorColumn, 1);
  EXPECT_TRUE(view.redrawAll);
  EXPECT_TRUE(buffer->modified());
}

TEST_F(EditingTest, PasteOverASelectionReplacesIt) {
  // The NUL mark says that no line break follows NEW, so the rest of the line stays behind it.
  files.files["tovak.tmp"] = std::string("NEW\0\r\n", 6);
  setText("keep OLD keep");
  select(5, 8);
  paste(target);
  EXPECT_EQ(text(), "keep NEW keep");
  // The cursor stays in front of the pasted text, not behind it.
  EXPECT_EQ(view.cursorColumn, 5);
}

TEST_F(EditingTest, PasteInsertsTheLinesThatFit) {
  files.files["tovak.tmp"] = "11111\r\n22222\r\n33333\r\n";
  // 13 bytes are free and each pasted line needs 6 with its CR: two take 12, the third would need
  // 18.
  setText(filler(TextBuffer::kCapacity - 13));
  placeCursor(0, 0);
  paste(target);
  EXPECT_EQ(text(), "11111\r22222\r" + filler(TextBuffer::kCapacity - 13));
  expectError(kFull);
}

TEST_F(EditingTest, PasteBehindTypingTheBufferCouldNotTakeStaysInTheLine) {
  // The typed "yz" does not fit, the pasted byte does: it goes to the end of
  // the line as the text holds it, not into the next line.
  files.files["tovak.tmp"] = std::string("Q\0\r\n", 4);
  // Together with "abc\r" this leaves a single free byte, too little for "yz" but enough for Q.
  const std::string rest = filler(TextBuffer::kCapacity - 5);
  setText("abc\r" + rest);
  placeCursor(0, 3);
  buffer->editLine() = "abcyz";
  // Column 5 exists only in the edit line; in the text the line ends at column 3, and the paste
  // has to go there.
  view.cursorColumn = 5;
  paste(target);
  EXPECT_EQ(text(), "abcQ\r" + rest);
  expectError(kFull);
}

TEST_F(EditingTest, AnyClipboardFilePastesWithinTheBuffer) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::string expected;  // "" when only the buffer's soundness is checked
  } cases[] = {
      {"missing", [this] { files.files.erase("tovak.tmp"); }, "text"},
      {"empty", [this] { files.files["tovak.tmp"] = ""; }, "text"},
      {"no line end", [this] { files.files["tovak.tmp"] = "ab"; }, "ab\rtext"},
      {"lone line ends", [this] { files.files["tovak.tmp"] = "a\rb\nc"; }, "a\rb\rc\rtext"},
      {"line over 255", [this] { files.files["tovak.tmp"] = std::string(1000, 'w'); },
       std::string(255, 'w') + "\rtext"},
      {"huge", [this] { files.files["tovak.tmp"] = filler(200000); }, ""},
      {"binary",
       [this] {
         // A fixed seed gives the same bytes in every run, so a failure can be repeated.
         std::mt19937 random(7);
         std::string bytes(5000, ' ');
         for (char& ch : bytes) ch = static_cast<char>(random());
         files.files["tovak.tmp"] = bytes;
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setText("text");
    c.prepare();
    paste(target);
    if (!c.expected.empty()) {
      EXPECT_EQ(text(), c.expected);
    }
    const std::string after = text();
    EXPECT_LE(after.size(), TextBuffer::kCapacity);
    // Recounting the breaks shows whether the buffer's idea of its lines still matches its bytes.
    EXPECT_EQ(buffer->countLines(), 1 + std::count(after.begin(), after.end(), kCr));
    // The old text has to survive in one piece, however much was pasted before it.
    EXPECT_NE(after.find("text"), std::string::npos);
  }
}

TEST_F(EditingTest, AHugeClipboardIsReadOnlyAsFarAsTheBufferCouldTake) {
  // Ten million bytes without a line end, so reading on to the end of the line would show up in
  // bytesRead.
  files.files["tovak.tmp"] = std::string(10'000'000, 'w');
  paste(target);
  EXPECT_LE(files.bytesRead, TextBuffer::kLoadLimit + 1);
}

}  // namespace
