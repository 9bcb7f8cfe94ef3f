// Line preprocessing seen through whole compiles: comments, blanks,
// statement splitting, SYMBOL texts, APPEND bit groups, include files and
// the error cursor.
#include "compiler/line_preprocessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "program_fixture.h"

namespace {

// Compares whole listing lines, so the leading tab and the letter case must match exactly. The
// listing is taken once, because both iterators have to come from the same vector.
bool listed(const ProgramFixture& fixture, const std::string& line) {
  const std::vector<std::string> lines = fixture.listing();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Three comment forms are tried: an apostrophe, REM and a backquote. The variables are new, so
// each takes the next free number in order of first use, which shows in the last byte of each
// assignment: A gives 232, B 233 and C 234.
TEST(LinePreprocessorTest, CommentsEndTheLineAndColonsSplitIt) {
  ProgramFixture fixture;
  fixture.compile("A=1:B=2 ' note\nC=3 REM more\n`all of it");
  ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << fixture.message();
  EXPECT_EQ(fixture.userCode(), bytes("48 1 232 48 2 233 48 3 234"));
  EXPECT_TRUE(listed(fixture, "\tA=1"));
  EXPECT_TRUE(listed(fixture, "\tB=2"));
  EXPECT_TRUE(listed(fixture, "\tC=3"));
}

// REM needs no word boundary: PREMIUM is cut to P, which is the constant 7, so the line compiles
// as X=7.
TEST(LinePreprocessorTest, RemInsideAWordStartsAComment) {
  ProgramFixture fixture;
  fixture.compile("@P=7\nX=PREMIUM");
  ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << fixture.message();
  EXPECT_EQ(fixture.userCode(), bytes("48 7 232"));
}

// The message quotes ",2" although the source has blanks on both sides of the comma, which shows
// that they were removed before the statement was compiled. In the second source the two blanks
// inside the quotes must survive as 32 32 between 97 and 98.
TEST(LinePreprocessorTest, BlanksAroundSeparatorsGoButStringsKeepTheirs) {
  ProgramFixture fixture;
  fixture.compile("x   =   1 ,  2");
  EXPECT_EQ(fixture.message(), "\",2\" znak(y) bez významu");
  fixture.compile("PRINT   \"a  b\"");
  ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << fixture.message();
  EXPECT_EQ(fixture.userCode(), bytes("107 0 97 32 32 98"));
}

// LEDS must not be read as the symbol LED followed by S. It becomes the first new variable (232),
// which leaves 233 for X. Bit 3 is worth 8, so 1+@LED is folded to the constant 9.
TEST(LinePreprocessorTest, SymbolsReplaceWholeWordsOnly) {
  ProgramFixture fixture;
  fixture.compile("SYMBOL LED=SEC,3\nLED=1\nLEDS=1\nX=1+@LED");
  ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << fixture.message();
  // LED=1 is SEC,3=1; LEDS is a variable; @LED is bit 3 of the symbol.
  EXPECT_EQ(fixture.userCode(), bytes("27 211 29 48 1 232 48 9 233"));
}

// After substitution the second line would have 2 + 3 * 90 + 2 = 274 characters, above the limit
// of 255, although the typed line is short. Cursor lines count from 0, so 1 is the line that uses
// T, not the one that defines it.
TEST(LinePreprocessorTest, ASubstitutionThatMakesTheLineTooLongIsRefused) {
  ProgramFixture fixture;
  const std::string text(90, 'A');
  fixture.compile("SYMBOL T=\"" + text + "\"\nX=T+T+T");
  EXPECT_EQ(fixture.message(), "příliš dlouhý řádek");
  EXPECT_EQ(fixture.outcome.cursorLine, 1);
}

// Two bit assignments to the same APPEND number are rewritten through #B: one read, both bit
// changes, one write. The code ends with 211 for bit 3 set, 197 for bit 5 cleared, and 34 2 for
// the write back.
TEST(LinePreprocessorTest, AppendBitsShareOneReadAndOneWrite) {
  ProgramFixture fixture;
  fixture.compile("APPEND(2),3=1:APPEND(2),5=0");
  ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << fixture.message();
  EXPECT_TRUE(listed(fixture, "\t#B=APPEND(2)"));
  EXPECT_TRUE(listed(fixture, "\t#B,3=1"));
  EXPECT_TRUE(listed(fixture, "\t#B,5=0"));
  EXPECT_TRUE(listed(fixture, "\tAPPEND(2)=#B"));
  const std::vector<int> code = fixture.userCode();
  // Has to stop the test on shorter code, because end() - 4 would then point before the start of
  // the vector.
  ASSERT_GE(code.size(), 4u);
  EXPECT_EQ(std::vector<int>(code.end() - 4, code.end()), bytes("211 197 34 2"));
  // Only the first group of a line is rewritten; a second one is refused
  // rather than compiled into a read of nothing.
  fixture.compile("APPEND(2),3=1:NOP:APPEND(3),1=1");
  EXPECT_EQ(fixture.message(), "zde nelze použít bitovou instrukci");
}

// Lines and columns count from 0 and refer to the text as typed, blanks included. In the first
// three rows the column is that of the last letter of GOTO: in the second row the G stands at 10,
// so the cursor is at 13, not behind the comment.
TEST(LinePreprocessorTest, TheErrorCursorStandsOnTheFailingStatement) {
  const struct {
    const char* source;
    int line;
    int column;
  } cases[] = {
      {"X=1\nY=1\nZ=1:GOTO", 2, 7},
      {"   X=1 :  GOTO   ' comment", 0, 13},
      {"IF 1=1 THEN GOTO", 0, 15},
      // An empty statement moves on in the line but not in the table of
      // statement ends: the cursor stands at the end of the one before it.
      {"X=1::GOTO", 0, 3},
  };
  for (const auto& c : cases) {
    ProgramFixture fixture;
    fixture.compile(c.source);
    EXPECT_EQ(fixture.message(), "schází adresa") << c.source;
    EXPECT_EQ(fixture.outcome.cursorLine, c.line) << c.source;
    EXPECT_EQ(fixture.outcome.cursorColumn, c.column) << c.source;
  }
}

// 41 statements in 163 characters stay below the line length limit, so it is the number of
// statements that is tried here. Each NOP yields a single 0 byte.
TEST(LinePreprocessorTest, ALineOfManyStatementsCompilesThemAll) {
  std::string line;
  for (int k = 0; k < 40; ++k) line += "NOP:";
  ProgramFixture fixture;
  fixture.compile(line + "NOP");
  ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << fixture.message();
  EXPECT_EQ(fixture.userCode(), std::vector<int>(41, 0));
}

// LIB without an extension means LIB.TVX, while LIB.TXT is taken as written. The two files assign
// different variables, so the code shows which file was read and in what order. Each file's lines
// land where its INCLUDE stands, before W=4.
TEST(IncludeTest, IncludedLinesAreCompiledInPlace) {
  ProgramFixture fixture;
  fixture.files.files["LIB.TVX"] = "X=1\r\nY=2\r\n";
  fixture.files.files["LIB.TXT"] = "Z=3\r\n";
  fixture.compile("INCLUDE LIB\nINCLUDE LIB.TXT\nW=4");
  ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << fixture.message();
  EXPECT_EQ(fixture.userCode(), bytes("48 1 232 48 2 233 48 3 234 48 4 235"));
  EXPECT_TRUE(listed(fixture, "     end LIB.TVX"));
}

// A to D are the four permitted levels. The two 0 bytes are D's NOP and the NOP behind C's
// INCLUDE, so C must be resumed after D ends. Once D includes E, the fifth level is refused. The
// message then names D, the file holding the refused INCLUDE, while the cursor stays on the
// editor's line with INCLUDE A.
TEST(IncludeTest, NestingStopsAtFourLevels) {
  ProgramFixture fixture;
  fixture.files.files["A.TVX"] = "INCLUDE B\r\n";
  fixture.files.files["B.TVX"] = "INCLUDE C\r\n";
  fixture.files.files["C.TVX"] = "INCLUDE D\r\nNOP\r\n";
  fixture.files.files["D.TVX"] = "NOP\r\n";
  fixture.compile("INCLUDE A");
  ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << fixture.message();
  EXPECT_EQ(fixture.userCode(), bytes("0 0"));
  fixture.files.files["D.TVX"] = "INCLUDE E\r\n";
  fixture.files.files["E.TVX"] = "NOP\r\n";
  fixture.compile("NOP\nINCLUDE A");
  EXPECT_EQ(fixture.message(), "max. 4 úrovně vložení souboru (ve vlozenem souboru D.TVX)");
  EXPECT_EQ(fixture.outcome.cursorLine, 1);
}

// Each copy of SELF opens the next one, so the depth limit is what ends the recursion. After the
// failure deepestInclude must read 0, although four levels had been entered.
TEST(IncludeTest, AFileThatIncludesItselfStopsAtTheLimit) {
  ProgramFixture fixture;
  fixture.files.files["SELF.TVX"] = "NOP\r\nINCLUDE SELF\r\n";
  fixture.compile("INCLUDE SELF");
  EXPECT_EQ(fixture.message(), "max. 4 úrovně vložení souboru (ve vlozenem souboru SELF.TVX)");
  EXPECT_TRUE(fixture.ctx->lines.deepestInclude() == 0);
}

// The editor shows only its own text, so an error inside LIB.TVX puts the cursor on the INCLUDE
// line, and column 11 is the length of "INCLUDE LIB". The file is named in the message instead. A
// missing file is reported by the name as typed, without an extension, and INCLUDE is refused when
// it shares its line with another statement.
TEST(IncludeTest, ErrorsNameTheIncludedFileAndPointAtTheInclude) {
  ProgramFixture fixture;
  fixture.files.files["LIB.TVX"] = "X=1\r\nGOTO\r\n";
  fixture.compile("NOP\nINCLUDE LIB");
  EXPECT_EQ(fixture.message(), "schází adresa (ve vlozenem souboru LIB.TVX)");
  EXPECT_EQ(fixture.outcome.cursorLine, 1);
  EXPECT_EQ(fixture.outcome.cursorColumn, 11);
  fixture.compile("INCLUDE NOPE");
  EXPECT_EQ(fixture.message(), "soubor NOPE nenalezen");
  fixture.compile("NOP:INCLUDE LIB");
  EXPECT_EQ(fixture.message(), "instrukce vyžaduje samostatný řádek");
}

// Included lines are held to the rules of the editor's lines: a Ctrl+Z ends
// the file, control codes other than TAB read as blanks, and a line longer
// than 255 characters is refused rather than cut. A file that cannot be
// opened, a FIFO for one, is not found.
TEST(IncludeTest, IncludedLinesAreReadAsTheEditorReadsItsLines) {
  // An empty error selects the check of the code. The escapes in the first row are octal: 1 and 29
  // turn into blanks (32), while 30 is kept. In the last two rows "Y=2 '" takes 5 characters, so
  // 250 more make exactly 255 and pass, and 251 make 256 and fail, even though the excess is only
  // a comment.
  const struct {
    std::string lib;
    const char* code;
    const char* error;
  } cases[] = {
      // Behind the jump over the data; 30 is no control code.
      {"DATA \"A\001B\035C\036D\"\r\n", "0 1 126 0 65 32 66 32 67 30 68", ""},
      {"X=1\r\n\x1AGOTO\r\n", "0 48 1 232", ""},
      {"X=1\r\nY=2 '" + std::string(250, 'C') + "\r\n", "0 48 1 232 48 2 233", ""},
      {"X=1\r\nY=2 '" + std::string(251, 'C') + "\r\n", "", "příliš dlouhý řádek (ve vlozenem souboru LIB.TVX)"},
  };
  for (const auto& c : cases) {
    ProgramFixture fixture;
    fixture.files.files["LIB.TVX"] = c.lib;
    fixture.compile("NOP\nINCLUDE LIB");
    if (*c.error == '\0') {
      ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << c.lib << ": " << fixture.message();
      EXPECT_EQ(fixture.userCode(), bytes(c.code)) << c.lib;
      continue;
    }
    // Whatever line of the file fails, the cursor stands on the INCLUDE in the editor's second
    // line.
    EXPECT_EQ(fixture.message(), c.error) << c.lib;
    EXPECT_EQ(fixture.outcome.cursorLine, 1) << c.lib;
    EXPECT_EQ(fixture.outcome.cursorColumn, 11) << c.lib;
  }
  // LIB.TVX exists here with valid contents, but opening it reports an error. The compile gives
  // the same message as for a file that is missing.
  ProgramFixture fixture;
  fixture.files.files["LIB.TVX"] = "X=1\r\n";
  fixture.files.readErrors["LIB.TVX"] = "not a regular file";
  fixture.compile("NOP\nINCLUDE LIB");
  EXPECT_EQ(fixture.message(), "soubor LIB nenalezen");
  EXPECT_EQ(fixture.outcome.cursorLine, 1);
}

// Hands out the first bytes of LIB.TVX, then fails as a damaged disk does.
class FailingDisk : public MemoryFiles {
 public:
  // A failed open and files other than LIB.TVX pass through unchanged, so only reads of the
  // included file are disturbed. The null check has to come before the move, since FailingReader
  // uses the reader it is given without checking it.
  std::unique_ptr<FileReader> open(std::string_view name, ReadResult& result) override {
    std::unique_ptr<FileReader> reader = MemoryFiles::open(name, result);
    if (!reader || name != "LIB.TVX") return reader;
    return std::make_unique<FailingReader>(std::move(reader));
  }

 private:
  class FailingReader : public FileReader {
   public:
    explicit FailingReader(std::unique_ptr<FileReader> reader) : reader_(std::move(reader)) {}
    // The first call gives at most 5 bytes, which for "X=1\r\nY=2\r\n" is exactly the first line
    // with its line end. The failure therefore comes after one line has been read whole, and each
    // later call fails again.
    std::size_t read(char* buffer, std::size_t size, std::string& error) override {
      if (handedOut_) {
        error = "LIB.TVX: Input/output error";
        return 0;
      }
      handedOut_ = true;
      return reader_->read(buffer, std::min<std::size_t>(size, 5), error);
    }

   private:
    std::unique_ptr<FileReader> reader_;
    bool handedOut_ = false;
  };
};

// Uses compileIn because the files must be the FailingDisk. The complete line X=1 must not pass
// for the whole file: the compile fails instead of going on to Z=3. The raw message is in code
// page 852 and is converted before the comparison.
TEST(IncludeTest, AFailedReadOfAnIncludedFileStopsTheCompile) {
  FailingDisk files;
  files.files["LIB.TVX"] = "X=1\r\nY=2\r\n";
  const CompileOutcome outcome = compileIn(files, "PROG.TVX", "NOP\nINCLUDE LIB\nZ=3");
  EXPECT_EQ(outcome.kind, CompileOutcome::Kind::Failed);
  EXPECT_EQ(cp852::toUtf8(outcome.message), "chyba při čtení souboru (ve vlozenem souboru LIB.TVX)");
  EXPECT_EQ(outcome.cursorLine, 1);
}

// Neither REM nor the apostrophe needs a blank or a colon behind the closing quote. All three
// spellings must give the code of the bare PRINT, with no trace of the comment.
TEST(LinePreprocessorTest, ACommentRightBehindATextEndsTheLine) {
  for (const char* source : {"PRINT 0;\"A\"REM note", "PRINT 0;\"A\"'note", "PRINT 0;\"A\":REM"}) {
    ProgramFixture fixture;
    fixture.compile(source);
    ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << source << ": " << fixture.message();
    EXPECT_EQ(fixture.userCode(), bytes("104 0 65")) << source;
  }
}

// Positions count from 1, and 0 means not found. In "LED"+LED the quoted word takes places 1 to 5
// and the plus sign 6, so the match is at 7. An unclosed quote hides the rest of the text, and a
// match that begins before the start position, here at 2 with a start of 3, does not count.
TEST(FindOutsideStringsTest, JumpsOverQuotedText) {
  EXPECT_EQ(findOutsideStrings("LED", "\"LED\"+LED", 1), 7u);
  EXPECT_EQ(findOutsideStrings("LED", "\"LED", 1), 0u);
  EXPECT_EQ(findOutsideStrings("AB", "XAB", 3), 0u);
}

}  // namespace
