// The compile driver: the prologue, both runs with the section replay
// between them, the ends of a compile and the listing it leaves.
#include <gtest/gtest.h>

#include <algorithm>

#include "program_fixture.h"

namespace {

TEST(CompileDriverTest, ThePrologueComesFirstWithItsBlockLength) {
  ProgramFixture fixture;
  fixture.compile("X=1");
  ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << fixture.message();
  const std::vector<int> code = fixture.code();
  ASSERT_EQ(code.size(), kPrologueBytes + 3 + 3);
  EXPECT_EQ(std::vector<int>(code.begin(), code.begin() + 10), bytes("1 12 0 1 118 0 1 121 0 1"));
  // lenblock: the length of block 1 before its checksum trailer.
  EXPECT_EQ(std::vector<int>(code.begin() + 10, code.begin() + 15), bytes("124 0 19 118 0"));
  EXPECT_EQ(std::vector<int>(code.end() - 6, code.end() - 3), bytes("48 1 232"));
  EXPECT_EQ(code[code.size() - 3], 63);
}

TEST(CompileDriverTest, ASourceThatBeginsWithDataHasNoPrologue) {
  const struct {
    const char* source;
    bool prologue;
  } cases[] = {
      {"data 5", false},
      {"' first a comment\n\n   DATA 5", false},
      {"REM a statement\nDATA 5", true},
      {"DATA5", true},
  };
  for (const auto& c : cases) {
    ProgramFixture fixture;
    fixture.compile(c.source);
    ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << c.source << ": " << fixture.message();
    EXPECT_EQ(!fixture.ctx->driver.FirstStatementIsData, c.prologue) << c.source;
    if (!c.prologue) {
      EXPECT_EQ(fixture.code(), bytes("5")) << c.source;
    }
  }
}

TEST(CompileDriverTest, JumpsPastTheLastLineLandBehindTheCode) {
  for (const char* source : {"X=0\nIF X=1 THEN X=2", "X=0\nDATA 1,2"}) {
    ProgramFixture fixture;
    fixture.compile(source);
    ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << source << ": " << fixture.message();
    const std::vector<int> code = fixture.userCode();
    const int end = static_cast<int>(kPrologueBytes + code.size());
    EXPECT_NE(std::find(code.begin(), code.end(), end), code.end()) << source;
  }
}

TEST(CompileDriverTest, AnUnresolvedNameIsReportedAtItsStatement) {
  ProgramFixture fixture;
  fixture.compile("X=1\nY=2:GOTO NOWHERE\nZ=3");
  EXPECT_EQ(fixture.message(), "NOWHERE  neznámé jméno");
  EXPECT_EQ(fixture.outcome.cursorLine, 1);
  EXPECT_EQ(fixture.outcome.cursorColumn, 16);
}

TEST(CompileDriverTest, ASourceWithoutCodeSaysSo) {
  ProgramFixture fixture;
  EXPECT_EQ(fixture.compile("DATA \"\"").kind, CompileOutcome::Kind::NoCode);
  EXPECT_EQ(fixture.message(), "program neobsahuje žádný kód");
}

// Its work files would replace it: such a source is refused before the
// compile writes anything, whatever the case of its name.
TEST(CompileDriverTest, ASourceNamedLikeAProgramFileIsNotCompiled) {
  for (const char* name : {"TOVAK.LST", "tvx_2.tmp", "Tovak.Ini", "TVR.TMP", "tovak__.tmp"}) {
    ProgramFixture fixture;
    fixture.sourceName = name;
    fixture.compile("X=1");
    EXPECT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Failed) << name;
    EXPECT_EQ(fixture.message(), std::string("soubor systému ") + name + " nelze kompilovat");
    EXPECT_EQ(fixture.outcome.cursorLine, 0) << name;
    EXPECT_EQ(fixture.outcome.cursorColumn, 0) << name;
    EXPECT_TRUE(fixture.files.writes.empty()) << name;
  }
  ProgramFixture fixture;
  fixture.sourceName = "TOVAK.TVX";
  EXPECT_EQ(fixture.compile("X=1").kind, CompileOutcome::Kind::Success) << fixture.message();
}

TEST(CompileDriverTest, EscBetweenLinesStopsWithoutAMessage) {
  ProgramFixture fixture;
  fixture.observer.escapeAfter = 1;
  EXPECT_EQ(fixture.compile("X=1\nY=2\nZ=3").kind, CompileOutcome::Kind::Stopped);
  EXPECT_TRUE(fixture.outcome.message.empty());
  EXPECT_TRUE(fixture.file("tvx_2.tmp").empty());
}

TEST(CompileDriverTest, EscDuringALongFillStopsToo) {
  ProgramFixture fixture;
  fixture.observer.escapeAfter = 3;
  EXPECT_EQ(fixture.compile("FILL 60000,0").kind, CompileOutcome::Kind::Stopped);
}

TEST(CompileDriverTest, OnlyUsedSectionsAreCompiled) {
  ProgramFixture fixture;
  fixture.compile(
      "GOSUB LATER\n"
      "GOSUB EARLY\n"
      "GOTO 300\n"
      "BEGIN\nEARLY:\nRETURN\nEND\n"
      "BEGIN\nUNUSED:\nNOP\nRETURN\nEND\n"
      "BEGIN\nLATER:\nRETURN\nEND");
  ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << fixture.message();
  // EARLY at 124, LATER right behind it: the unused section takes no room.
  EXPECT_EQ(fixture.userCode(), bytes("2 125 0 2 124 0 1 44 1 43 43"));
}

TEST(CompileDriverTest, ASectionCalledOnlyFromADroppedSectionIsDroppedToo) {
  ProgramFixture fixture;
  fixture.compile(
      "GOTO 300\n"
      "BEGIN\nFIRST:\nGOSUB SECOND\nRETURN\nEND\n"
      "BEGIN\nSECOND:\nNOP\nRETURN\nEND");
  ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << fixture.message();
  EXPECT_EQ(fixture.userCode(), bytes("1 44 1"));
}

TEST(CompileDriverTest, ASectionCalledFromALaterUsedSectionIsCompiled) {
  ProgramFixture fixture;
  fixture.compile(
      "GOSUB SECOND\nGOTO 300\n"
      "BEGIN\nFIRST:\nRETURN\nEND\n"
      "BEGIN\nSECOND:\nGOSUB FIRST\nRETURN\nEND");
  ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << fixture.message();
  EXPECT_EQ(fixture.userCode(), bytes("2 122 0 1 44 1 43 2 121 0 43"));
}

TEST(CompileDriverTest, SectionsOfAnEarlierCompileDropNothingLater) {
  const char* plain = "GOTO 300\nX=1\nNOP\nRETURN\nY=2";
  ProgramFixture fresh;
  fresh.compile(plain);
  ASSERT_EQ(fresh.outcome.kind, CompileOutcome::Kind::Success) << fresh.message();
  ProgramFixture reused;
  reused.compile("GOTO 300\nBEGIN\nUNUSED:\nNOP\nRETURN\nEND");
  ASSERT_EQ(reused.outcome.kind, CompileOutcome::Kind::Success) << reused.message();
  reused.compile(plain);
  ASSERT_EQ(reused.outcome.kind, CompileOutcome::Kind::Success) << reused.message();
  EXPECT_EQ(reused.code(), fresh.code());
}

// The pre-pass stops at the first error it checks for; checks that only the
// code run makes (block overlap, the range of counted stepping marks) count
// only when the pre-pass went through, and then the code run's partial work
// files are left as written.
TEST(CompileDriverTest, ThePrePassErrorsComeBeforeTheChecksOfTheCodeRun) {
  const struct {
    const char* source;
    const char* message;
    int line;
    bool filesWritten;
  } cases[] = {
      {"X=0\nORG 117\nY=1\n@W=#30", "var=#8..#23", 3, false},
      {"X=0\nORG 117\nY=1", "překrytí bloku", 2, true},
      {"X=0\n!60\nY=1\n@W=#30", "var=#8..#23", 3, false},
      {"X=0\n!60\nY=1", "krokovat lze max.50 řádků", 1, true},
      // Without the marks of "!9" the label lies 9 bytes lower in the
      // pre-pass, and the ORG address computed from it is out of range there.
      {"X=1\n!9\nX=2\nX=3\nX=3\nX=3\nX=3\nX=3\nX=3\nX=3\nX=3\nL:\nORG 65530-L+149\nX=4", "zápis mimo rozsah eeprom", 12,
       false},
  };
  for (const auto& c : cases) {
    ProgramFixture fixture;
    fixture.compile(c.source);
    EXPECT_EQ(fixture.message(), c.message) << c.source;
    EXPECT_EQ(fixture.outcome.cursorLine, c.line) << c.source;
    EXPECT_EQ(fixture.files.files.count("tvx_1.tmp") == 1, c.filesWritten) << c.source;
    EXPECT_EQ(fixture.files.files.count("tovak.lst") == 1, c.filesWritten) << c.source;
  }
}

TEST(CompileDriverTest, TheListingShowsEachStatementAndItsCode) {
  ProgramFixture fixture;
  fixture.compile("START:\nx=5\nGOTO START");
  ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << fixture.message();
  const std::vector<std::string> lines = fixture.listing();
  const auto at = std::find(lines.begin(), lines.end(), "START\tX=5");
  ASSERT_NE(at, lines.end());
  ASSERT_LT(at + 3, lines.end());
  EXPECT_EQ(*(at + 1), " 115\t 48 5 232");
  EXPECT_EQ(*(at + 2), "\tGOTO START");
  EXPECT_EQ(*(at + 3), " 118\t 1 115 0");
  fixture.compile("X=1\nIF X=1 THEN GOTO 300 ' done");
  EXPECT_EQ(fixture.listing().at(fixture.listing().size() - 2), "\tIF X=1 THEN GOTO 300");
}

TEST(CompileDriverTest, CompilingAgainGivesTheSameListing) {
  // The editor compiles the same text again and again in one context; the
  // forward jump's target is patched into its listing line every time.
  ProgramFixture fixture;
  const char* source = "GOTO DONE\nX=5\nDONE:\nX=6";
  fixture.compile(source);
  ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << fixture.message();
  const std::vector<std::string> first = fixture.listing();
  ASSERT_NE(std::find(first.begin(), first.end(), " 115\t 1 121 0"), first.end());
  fixture.compile(source);
  EXPECT_EQ(fixture.listing(), first);
}

TEST(CompileDriverTest, AWorkFileThatCannotBeWrittenStopsTheCompile) {
  ProgramFixture fixture;
  fixture.files.failWrites = "disk full";
  fixture.compile("X=1");
  EXPECT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Failed);
  EXPECT_EQ(fixture.message(), "nelze zapsat soubor tvx_1.tmp");
}

// Esc keeps the work files written so far; one that cannot be written is an
// error, not a quiet stop.
TEST(CompileDriverTest, AWorkFileThatCannotBeWrittenAfterEscIsReported) {
  const struct {
    const char* source;
    int escapeAfter;  // questions for Esc before the one answered yes
    const char* file;
  } cases[] = {
      // The pre-pass asks once per line, then the code run.
      {"BEGIN\nS:\nRETURN\nEND\nGOSUB S\nX=1", 7, "tovak.lst"},
      // The second pass asks once per reference.
      {"GOTO L\nL:\nX=1", 3, "tvx_2.tmp"},
  };
  for (const auto& c : cases) {
    ProgramFixture quiet;
    quiet.observer.escapeAfter = c.escapeAfter;
    ASSERT_EQ(quiet.compile(c.source).kind, CompileOutcome::Kind::Stopped) << c.source;
    ProgramFixture fixture;
    fixture.observer.escapeAfter = c.escapeAfter;
    fixture.files.failWritesOf[c.file] = "No space left on device";
    fixture.compile(c.source);
    EXPECT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Failed) << c.source;
    EXPECT_EQ(fixture.message(), std::string("nelze zapsat soubor ") + c.file) << c.source;
  }
}

}  // namespace
