/*
 * Checks the editor's text buffer, which keeps its text as one string with a CR between lines and
 * addresses it by 16-bit offsets. An edit runs through a fixed sequence: a line is taken out by
 * its start offset, the copy in editLine is changed, and commitLine puts it back at that same
 * offset. Loading and saving go through in-memory files, so line ends, cut lines and failing
 * writes are tested without a disk. The last groups cover tab columns, the table of tab widths per
 * extension, and finding words. Most tests walk a table of cases and print the failing case's
 * input after the check.
 */
#include "editor/text_buffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/testing/memory_files.h"

namespace {

std::unique_ptr<TextBuffer> bufferWith(std::string_view text) {
  auto buffer = std::make_unique<TextBuffer>();
  buffer->replaceText(text);
  return buffer;
}

// Takes line `n` out for editing as the main loop does; returns its offset.
std::uint16_t takeLine(TextBuffer& buffer, std::uint16_t n) {
  // Counting starts at offset 0, so `n` is a zero-based line number. The offset must be kept,
  // because commitLine and replaceBytes need it to know where the line stood.
  std::uint16_t start = buffer.lineOffset(0, n);
  buffer.takeLine(start);
  return start;
}

}  // namespace

TEST(TextBufferLines, OffsetsAndPositions) {
  // The bytes are A0 B1 CR2 C3 CR4 CR5 D6, so the four lines start at 0, 3, 5 and 6.
  auto buffer = bufferWith("AB\rC\r\rD");
  EXPECT_EQ(buffer->lineCount(), 4);
  // lineOffset skips `n` lines onward from `start`, which need not be the start of the text: from
  // 3, one line on is 5. Skipping more lines than there are stops at the text length, here 7.
  struct Skip {
    std::uint16_t start, n, offset;
  } skips[] = {{0, 0, 0}, {0, 1, 3}, {0, 2, 5}, {0, 3, 6}, {3, 1, 5}, {0, 9, 7}};
  for (auto s : skips) EXPECT_EQ(buffer->lineOffset(s.start, s.n), s.offset) << s.start << "+" << s.n;

  struct Position {
    std::uint16_t p;
    LineColumn at;
  } positions[] = {{0, {0, 1}}, {1, {0, 2}}, {2, {1, 0}}, {3, {1, 1}}, {4, {2, 0}}, {5, {3, 0}}};
  for (auto c : positions) EXPECT_EQ(buffer->positionToLineColumn(c.p), c.at) << c.p;

  // The length of the line before a CR, plus one unless it is line 0.
  auto joined = bufferWith("AB\rC\rD");
  EXPECT_EQ(joined->lengthBeforeBreak(2), 2);
  EXPECT_EQ(joined->lengthBeforeBreak(4), 2);
  EXPECT_EQ(bufferWith("A\rB")->lengthBeforeBreak(1), 1);
  EXPECT_EQ(bufferWith("\rB")->lengthBeforeBreak(0), 0);
  EXPECT_EQ(bufferWith("\rX\rB")->lengthBeforeBreak(2), 2);

  // The count is the number of CRs plus one, so an empty text has one line and a final CR opens an
  // empty last one.
  EXPECT_EQ(bufferWith("")->lineCount(), 1);
  EXPECT_EQ(bufferWith("A\r")->lineCount(), 2);
}

TEST(TextBufferLines, ReadLineShowsControlCodesAsBlanksAndCutsAt255) {
  std::string longLine(300, 'x');
  // The first line takes 7 bytes and its CR, so the next read starts at 8. There, 07 and 1D turn
  // into blanks, while the tab, 1E and 1F stay.
  auto buffer = bufferWith("a\x07\tb\x1D\x1E\x1F\r" + longLine + "\r");
  std::uint16_t pos = 0;
  EXPECT_EQ(buffer->readLine(pos), "a \tb \x1E\x1F");
  EXPECT_EQ(pos, 8);
  EXPECT_EQ(buffer->readLine(pos), std::string(255, 'x'));
  // The position passes the whole line although 255 characters came back: 8 + 300 + 1 for the CR
  // is 309.
  EXPECT_EQ(pos, 309);
  EXPECT_EQ(buffer->readLine(pos), "");  // the empty last line after the final CR
  // Reading the last line moves the position to the text length plus one, 310. It stays there on
  // further reads, which tells the end apart from an empty last line still to be read.
  EXPECT_EQ(pos, 310);
  EXPECT_EQ(buffer->readLine(pos), "");
  EXPECT_EQ(pos, 310);
}

TEST(TextBufferCommit, ReplacesSplitsAndJoinsLines) {
  auto buffer = bufferWith("ABCD\rEF\rG");
  buffer->markSaved();
  buffer->markCompiled();
  std::uint16_t start = takeLine(*buffer, 1);
  // A false result here means there was nothing to do, so the modified mark stays clear.
  EXPECT_FALSE(buffer->commitLine(start));  // unchanged
  EXPECT_FALSE(buffer->modified());

  buffer->editLine() = "EFXY";
  EXPECT_TRUE(buffer->commitLine(start));
  EXPECT_EQ(buffer->text(), "ABCD\rEFXY\rG");
  EXPECT_TRUE(buffer->modified() && buffer->needsCompile());
  // The commit also renews bufferLine, the copy of the line as it stands in the text. The next
  // commit at the same start therefore replaces the four bytes of EFXY, without taking the line
  // out again.
  EXPECT_EQ(buffer->bufferLine(), "EFXY");
  buffer->editLine() = "";
  EXPECT_TRUE(buffer->commitLine(start));
  EXPECT_EQ(buffer->text(), "ABCD\r\rG");

  start = takeLine(*buffer, 0);  // Enter after AB
  // A CR inside the edited line splits it, since the replacement goes into the text as it is.
  buffer->editLine() = "AB\rCD";
  EXPECT_TRUE(buffer->commitLine(start));
  EXPECT_EQ(buffer->text(), "AB\rCD\r\rG");
  EXPECT_EQ(buffer->countLines(), 4);

  start = takeLine(*buffer, 1);  // Delete at the end of CD joins the empty line
  // The old length plus one covers the CR as well, so putting back CD alone over "CD\r" removes
  // the break.
  EXPECT_TRUE(buffer->replaceBytes(start, buffer->bufferLine().size() + 1, buffer->editLine()));
  EXPECT_EQ(buffer->text(), "AB\rCD\rG");

  start = takeLine(*buffer, 2);  // a byte claimed past the end of the text
  // G is the last byte, so of the two bytes claimed one exists. The count is cut to what is there,
  // and the call still succeeds.
  EXPECT_TRUE(buffer->replaceBytes(start, buffer->bufferLine().size() + 1, buffer->editLine()));
  EXPECT_EQ(buffer->text(), "AB\rCD\rG");
}

TEST(TextBufferCommit, RefusesToGrowPast40000Bytes) {
  auto buffer = bufferWith(std::string(39990, 'a') + "\rline");
  std::uint16_t start = takeLine(*buffer, 1);
  // 39990 + 1 for the CR + 9 makes 40000, the greatest length accepted; one character more is
  // refused below.
  buffer->editLine() = "line+++++";  // exactly 40000 bytes
  EXPECT_TRUE(buffer->commitFits(start));
  ASSERT_TRUE(buffer->commitLine(start));
  EXPECT_EQ(buffer->textLength(), 40000);

  std::string before(buffer->text());
  buffer->markSaved();
  buffer->editLine() += '!';
  EXPECT_FALSE(buffer->commitFits(start));
  // An unchanged line also gives false, so the message is what marks a refusal. The text, the
  // modified mark and the edited line must all survive it, or the user's typing would be lost.
  CommitResult full = buffer->commitLine(start);
  EXPECT_FALSE(full);
  EXPECT_EQ(full.error, "SOUBOR DOSÁHL MAX.DÉLKU"_cp852);
  EXPECT_EQ(buffer->text(), before);
  EXPECT_FALSE(buffer->modified());
  EXPECT_EQ(buffer->editLine(), "line+++++!");

  // Once room is made, the pending change goes in.
  buffer->editLine() = "l!";
  EXPECT_TRUE(buffer->commitLine(start));
  EXPECT_EQ(buffer->textLength(), 39993);
}

TEST(TextBufferFiles, LoadsLinesWithCrBetweenThem) {
  std::string line255(255, 'y');
  // CR LF, a lone LF and a lone CR each end a line, and one final line end adds no empty line.
  // Control codes are loaded unchanged. A line of 257 characters keeps 255, and the lines after it
  // still load. Byte 1A ends the text: more 1A bytes after it are harmless, but anything else
  // there, even a line end, makes the load incomplete.
  struct Case {
    std::string file;
    std::string text;
    bool complete;
    std::size_t lostLine = 0;  // the first file line not taken whole
  } cases[] = {
      {"A\r\nB\r\n", "A\rB", true},
      {"A\r\nB", "A\rB", true},
      {"A\r\n\r\n", "A\r", true},  // an empty last line
      {"", "", true},
      {"A\nB\rC\r\n", "A\rB\rC", true},
      {"A\r\nB\r\n\x1A", "A\rB", true},
      {std::string("\x07\tx\x00y\r\n", 7), std::string("\x07\tx\x00y", 5), true},
      {line255 + "\r\n", line255, true},
      {line255 + "zz\r\nB\r\n", line255 + "\rB", false, 0},  // cut lines are reported
      {"A\r\n" + line255 + "z\r\n" + line255 + "zz", "A\r" + line255 + "\r" + line255, false, 1},
      {"A\r\nB\x1A\x1A", "A\rB", true},
      {"A\r\nB\x1Az\r\n", "A\rB", false, 1},  // text after the end mark is not shown
      {"A\r\n\x1A\r\n", "A", false, 1},
  };
  for (const auto& c : cases) {
    MemoryFiles files;
    // The name differs in case and in trailing blanks from the one loaded below, and must still be
    // found.
    files.files["demo.tvx"] = c.file;
    auto buffer = bufferWith("old");
    buffer->markChanged();
    buffer->markCompiled();
    LoadResult result = buffer->loadText(files, "DEMO.TVX    ");
    EXPECT_EQ(buffer->text(), c.text) << c.file;
    // A false result does not mean an empty buffer: what could be taken is already in the text.
    EXPECT_EQ(bool(result), c.complete) << c.file;
    EXPECT_EQ(result.message, c.complete ? "" : "SOUBOR NENÍ ZOBRAZEN CELÝ"_cp852);
    if (!c.complete) {
      EXPECT_EQ(result.firstLostLine, c.lostLine) << c.file;
    }
    EXPECT_TRUE(buffer->needsCompile());
    // The mark was set before the load and is left as it was, while the need to compile is set
    // anew.
    EXPECT_TRUE(buffer->modified());  // the caller decides
  }

  MemoryFiles none;
  auto buffer = bufferWith("old");
  // A missing file counts as a complete load of an empty text, and the old text goes.
  EXPECT_TRUE(buffer->loadText(none, "MISSING.TVX"));
  EXPECT_EQ(buffer->textLength(), 0);
  EXPECT_EQ(buffer->lineCount(), 1);
}

TEST(TextBufferFiles, LoadKeepsAtMost40000Bytes) {
  auto repeated = [](std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
  };
  // 400 lines of 99 characters: 39999 text bytes with the CRs between them.
  std::string file;
  for (int i = 0; i < 400; ++i) file += std::string(99, static_cast<char>('a' + i % 26)) + "\r\n";
  std::string exact = file.substr(0, file.size() - 2) + "!";  // 40000 text bytes
  struct Case {
    std::string file;
    bool complete;
    std::uint16_t length;
    std::size_t lostLine = 0;
  } cases[] = {
      {file, true, 39999},
      {exact, true, 40000},
      {exact + "\r\n", true, 40000},
      {exact + "!", false, 40000, 399},
      {exact + "\r\nB", false, 40000, 400},
      {exact + "\r\n\r\n", false, 40000, 400},  // the CR of the empty last line does not fit
      // 40000 empty lines are the most the buffer takes; a file of a
      // gigabyte is not read past what could be used.
      {repeated("\r\n", 40000), true, 39999},
      {repeated("\r\n", 40001) + "x", false, 40000, 40001},
      {repeated("\r\n", 200000), false, 40000, 40001},
  };
  for (const auto& c : cases) {
    MemoryFiles files;
    files.files["BIG.TXT"] = c.file;
    auto buffer = bufferWith("");
    const LoadResult loaded = buffer->loadText(files, "BIG.TXT");
    EXPECT_EQ(bool(loaded), c.complete) << c.file.size();
    if (!c.complete) {
      EXPECT_EQ(loaded.firstLostLine, c.lostLine) << c.file.size();
    }
    EXPECT_EQ(buffer->textLength(), c.length) << c.file.size();
    if (c.file.front() != '\r') {
      // The last line is 100 characters long, so the ten bytes compared hold no line break and are
      // the same in the file and in the buffer. For the text of 39999 bytes nine are compared,
      // leaving out the "!".
      EXPECT_EQ(buffer->text().substr(39990), exact.substr(exact.size() - 10, c.length - 39990)) << c.file.size();
    }
  }
}

TEST(TextBufferFiles, SavesEveryLineWithCrLf) {
  // Saving blanks control codes as readLine does, but does not cut at 255 characters. A lone CR is
  // two empty lines, of which the first is written.
  struct Case {
    std::string text, file;
  } cases[] = {
      {"A\rB", "A\r\nB\r\n"},
      {"A\r", "A\r\n"},  // the empty last line is not written
      {"", ""},
      {"\r", "\r\n"},
      {"a\x07\tb\x1E", "a \tb\x1E\r\n"},
      {std::string(300, 'j') + "\rk", std::string(300, 'j') + "\r\nk\r\n"},  // a joined long line stays whole
  };
  for (const auto& c : cases) {
    MemoryFiles files;
    auto buffer = bufferWith(c.text);
    buffer->markChanged();
    ASSERT_TRUE(buffer->saveText(files, "OUT.TVX     "));
    // The blanks that pad the name are dropped before the file is stored.
    EXPECT_EQ(files.files["OUT.TVX"], c.file);
    EXPECT_FALSE(buffer->modified());
  }

  MemoryFiles failing;
  failing.files["OUT.TVX"] = "old";
  failing.failWrites = "disk full";
  auto buffer = bufferWith("new");
  buffer->markChanged();
  FileResult result = buffer->saveText(failing, "OUT.TVX");
  EXPECT_FALSE(result);
  EXPECT_EQ(result.error, "disk full");
  // The mark is cleared on success alone, so after a failed write the text still counts as
  // unsaved.
  EXPECT_TRUE(buffer->modified());
  EXPECT_EQ(failing.files["OUT.TVX"], "old");
}

TEST(TextBufferFiles, SaveAndLoadRoundTrip) {
  MemoryFiles files;
  // The text ends in a line that is not empty and its one control code is a tab. An empty last
  // line would not come back, since saving leaves it out.
  auto buffer = bufferWith("10 A=1\r\tGOTO 10\r\r' end");
  ASSERT_TRUE(buffer->saveText(files, "RT.TVX"));
  auto loaded = bufferWith("");
  ASSERT_TRUE(loaded->loadText(files, "rt.tvx"));
  EXPECT_EQ(loaded->text(), buffer->text());
  EXPECT_EQ(loaded->lineCount(), 4);
}

TEST(TextBufferTabs, ColumnsFollowTheTabWidth) {
  TextBuffer buffer;
  buffer.setTabWidth(8);
  // `n` counts characters from 1 and columns count from 0. A tab's column is the last cell it
  // fills: at width 8 that is 7, 15 and so on. A tab with a single cell left before such a stop
  // runs on to the next, so after seven characters it ends at 15, but after six at 7. Past the end
  // of the line the result is the column after the last character.
  struct Case {
    std::string_view line;
    std::size_t n;
    std::uint16_t column;
  } columns[] = {
      {"\tx", 1, 7}, {"\tx", 2, 8}, {"1234567\tx", 8, 15}, {"123456\tx", 7, 7}, {"\t\t", 2, 15},
      {"abc", 9, 3}, {"", 1, 0},
  };
  for (auto c : columns) EXPECT_EQ(buffer.screenColumn(c.line, c.n), c.column) << c.line << " " << c.n;

  // Indexes count from 1, and a column past the end gives the length plus one. Columns 1 and 7
  // inside the tab give 2, and column 8 gives 3, so after a tab this is not the exact inverse of
  // screenColumn.
  struct Index {
    std::string_view line;
    std::uint16_t column, index;
  } indexes[] = {
      {"abcdef", 0, 1}, {"abcdef", 3, 4}, {"abc", 40, 4}, {"\tx", 1, 2}, {"\tx", 7, 2}, {"\tx", 8, 3},
  };
  for (auto c : indexes) EXPECT_EQ(buffer.charIndexAtColumn(c.line, c.column), c.index) << c.line << " " << c.column;

  buffer.setTabWidth(12);
  EXPECT_EQ(buffer.screenColumn("\tx", 1), 11);
}

TEST(TextBufferTabs, AWidthIsKeptTo1To80) {
  TextBuffer buffer;
  const std::pair<int, int> widths[] = {{0, 1}, {1, 1}, {80, 80}, {81, 80}, {255, 80}};
  for (auto [set, kept] : widths) {
    buffer.setTabWidth(static_cast<std::uint8_t>(set));
    EXPECT_EQ(buffer.tabWidth(), kept) << set;
  }
}

TEST(TextBufferTabs, WidthPerExtension) {
  // The width is read from the two characters after the extension, wherever the extension stands
  // in the table, so "ATXT3 ," gives 3 for TXT. Case matters. A missing, zero or too large width
  // falls back to 12; 99 is not cut to 80 as setTabWidth would do.
  struct Case {
    std::string_view table, mask;
    int width;
  } cases[] = {
      {"TXT8 ,TVX12,", "*.TXT", 8}, {"TXT8 ,TVX12,", "*.TVX", 12}, {"TXT8 ,TVX12,", "*.BAS", 12},
      {"TXT8 ,TVX12,", "*.C", 12},  {"TXT8 ,TVX12,", "*.txt", 12}, {"TXT8 ,TVX12,", "*.TXT    ", 8},
      {"BAS4 ,TXT8 ,", "*.TXT", 8}, {"TXT ,", "*.TXT", 12},        {"TXT0 ,", "*.TXT", 12},
      {"TXT99,", "*.TXT", 12},      {"TX", "*.TXT", 12},           {"", "*.TXT", 12},
      {"TXT,7,", "*.TXT", 7},       {"ATXT3 ,", "*.TXT", 3},
  };
  for (auto c : cases) EXPECT_EQ(tabWidthFor(c.table, c.mask), c.width) << c.table << " " << c.mask;
}

TEST(TextBufferTabs, SettingAWidthEditsTheTable) {
  // A known extension has its two width characters overwritten in place; a new one goes in front
  // as a field of six. The table holds at most 20 characters, so adding "ABC2 ," to 18 cuts the
  // last field to "BA". Just the first three letters of an extension count.
  struct Case {
    std::string_view fileName;
    int width;
    std::string_view tableBefore, tableAfter;
  } cases[] = {
      {"NAME.BAS", 4, "TXT8 ,TVX12,", "BAS4 ,TXT8 ,TVX12,"},
      {"NAME.TXT", 10, "TXT8 ,TVX12,", "TXT10,TVX12,"},
      {"NAME.TVX", 3, "TXT8 ,TVX12,", "TXT8 ,TVX3 ,"},
      {"NAME.C", 5, "TXT8 ,TVX12,", "TXT8 ,TVX12,"},  // too short an extension to look up
      {"NAME.ABC", 2, "TXT8 ,TVX12,BAS4 ,", "ABC2 ,TXT8 ,TVX12,BA"},
      {"NAME.TVXX", 6, "TXT8 ,TVX12,", "TXT8 ,TVX6 ,"},
      {"NAME.TXT", 9, "XXXXXXXXXXXXXXXXTXT8", "TXT9 ,XXXXXXXXXXXXXX"},  // no room for the field
  };
  for (auto c : cases) {
    TextBuffer buffer;
    // The mask must be set first: setTabWidth is given no file name and takes the extension from
    // it.
    buffer.setFileMaskFor(c.fileName, c.tableBefore);
    ShortStr table = buffer.setTabWidth(static_cast<std::uint8_t>(c.width), c.tableBefore);
    EXPECT_EQ(table, c.tableAfter) << c.fileName;
    EXPECT_EQ(buffer.tabWidth(), c.width);
    // For NAME.C the width 5 holds in the buffer but not in the table, so a lookup gives 12.
    EXPECT_EQ(tabWidthFor(table, buffer.fileMask()), c.fileName == "NAME.C" ? 12 : c.width) << c.fileName;
  }
}

TEST(TextBufferTabs, FileMaskFollowsTheCurrentFile) {
  TextBuffer buffer;
  buffer.setFileMaskFor("DEMO.TXT    ", "TXT8 ,TVX12,");
  EXPECT_EQ(buffer.fileMask(), "*.TXT");
  EXPECT_EQ(buffer.tabWidth(), 8);
  // A name without an extension leaves both the mask and the width of the previous file.
  buffer.setFileMaskFor("MAKEFILE    ", "TXT8 ,TVX12,");
  EXPECT_EQ(buffer.fileMask(), "*.TXT");
  EXPECT_EQ(buffer.tabWidth(), 8);
  buffer.setFileMaskFor("A.TVX", "TXT8 ,TVX12,");
  EXPECT_EQ(buffer.tabWidth(), 12);
}

TEST(TextBufferWords, WordAroundAnOffset) {
  auto buffer = bufferWith("X=1\rGOTO LOOP:\r(A.B)");
  // An offset just behind a word still finds it: 8 is the blank after GOTO and 13 the colon after
  // LOOP. At 14 the colon stands before the CR, so there is no word. A dot parts A from B, and an
  // offset past the end gives an empty word.
  struct Case {
    std::uint16_t p;
    std::string_view word;
  } cases[] = {
      {4, "GOTO"}, {6, "GOTO"}, {9, "LOOP"}, {11, "LOOP"}, {13, "LOOP"}, {14, ""},
      {8, "GOTO"}, {0, "X"},    {2, "1"},    {16, "A"},    {18, "B"},    {200, ""},
  };
  for (auto c : cases) EXPECT_EQ(buffer->wordAt(c.p), c.word) << c.p;
}

TEST(TextBufferWords, WordStarts) {
  // Offsets count from 0, and a start needs a word character there with a separator or the line's
  // beginning before it. The dot does not count as such a separator, so Y in X.Y is no start,
  // although wordAt splits at a dot.
  struct Case {
    std::string_view line;
    std::uint16_t c;
    bool start;
  } cases[] = {
      {"A=B+C", 2, true},  {"A=B+C", 1, false},     {"A=B+C", 3, false},      {"A=B+C", 4, true},
      {"A=B+C", 5, false}, {"GOTO  LOOP", 6, true}, {"GOTO  LOOP", 5, false}, {"AB", 0, true},
      {" AB", 0, false},   {"", 0, false},          {"X.Y", 2, false},
  };
  for (auto c : cases) EXPECT_EQ(isWordStart(c.line, c.c), c.start) << c.line << " " << c.c;
}
