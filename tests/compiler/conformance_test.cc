// Whole programs checked against code, listings and dumps worked out by hand
// from the language's rules: conditions on value sources, programs that mix
// data, jumps, TEMPADR and display output, several EEPROM blocks with their
// pseudo-names and sums, stepping, included files and the SAVECODE forms.
#include <gtest/gtest.h>

#include <numeric>

#include "program_fixture.h"

namespace {

// The code of the twelve prologue lines, with the block length that the
// second pass writes into its second line and the entry of its jump at 6.
std::vector<int> prologueBytes(int blockLength, int entry = 121) {
  std::vector<int> code = bytes(
      "1 12 0 1 118 0 1 121 0 1  124 0 19 0 0 232 200 54 232 200  121 233 136 4 10 232 4 49 20 41"
      "  7 16 16 42 15 48 59 215 58 201  136 22 84 39 0 4 54 18 115 0  123 1 115 0 44 16 16 42 255 48"
      "  46 52 44 52 200 44 52 232 16 16  42 15 48 42 7 176 81 85 0 46  52 232 1 55 0 200 80 107 0 42"
      "  7 176 65 89 0 16 16 42 7 48  46 52 232 46 52 54 229 46 52 232  46 52 1 121 0");
  code[7] = entry & 0xFF;
  code[8] = entry >> 8;
  code[13] = blockLength & 0xFF;
  code[14] = blockLength >> 8;
  return code;
}

// Block 1 as linked: prologue, the program's bytes, and the trailer 63 and
// the block's sum (the trailer's 63 included).
std::vector<int> linkedFirstBlock(const std::vector<int>& program, int entry = 121) {
  std::vector<int> code = prologueBytes(static_cast<int>(kPrologueBytes + program.size()), entry);
  code.insert(code.end(), program.begin(), program.end());
  const int sum = std::accumulate(code.begin(), code.end(), 63) & 0xFFFF;
  code.insert(code.end(), {63, sum & 0xFF, sum >> 8});
  return code;
}

// The listing from the first line behind the prologue's 24 lines.
std::vector<std::string> programListing(const ProgramFixture& fixture) {
  std::vector<std::string> lines = fixture.listing();
  if (lines.size() < 24) return {};
  return std::vector<std::string>(lines.begin() + 24, lines.end());
}

class ConformanceProgramTest : public testing::TestWithParam<ProgramCase> {};

TEST_P(ConformanceProgramTest, Compiles) { expectProgram(GetParam()); }

// A value source that cannot be loaded into #A keeps the exchange; the
// condition then folds a constant by one and tests the opposite state.
INSTANTIATE_TEST_SUITE_P(
    Conditions, ConformanceProgramTest,
    testing::Values(ProgramCase{"IF SEC>5 THEN GOTO 300", "27 49 6 22 81 44 1"},
                    ProgramCase{"IF SEC<=5 THEN GOTO 300", "27 49 6 22 65 44 1"},
                    ProgramCase{"IF SEC>=5 THEN GOTO 300", "27 49 5 22 81 44 1"},
                    ProgramCase{"IF 5>SEC THEN GOTO 300", "27 49 5 22 65 44 1"},
                    ProgramCase{"IF SEC=5 THEN GOTO 300", "27 49 5 22 68 44 1"},
                    ProgramCase{"X=0\nIF X>5 THEN GOTO 300", "4 232 136 48 5 22 65 44 1"},
                    ProgramCase{"X=0\nif x = 1 then goto 300", "4 232 200 55 68 44 1"},
                    ProgramCase{"X=0\nY=0\nIF X+1=Y*2 THEN GOTO 300", "4 232 4 233 201 49 2 16 52 200 54 22 68 44 1"},
                    ProgramCase{"X=0\nIF X=1 THEN X=2:Y=3\nZ=4", "4 232 200 55 84 128 0 48 2 232 48 3 233 48 4 234"},
                    ProgramCase{"X=0\nIF X=1 THEN GOTO 300 ELSE", "", "chybný zápis čísla"},
                    ProgramCase{"SYMBOL LED=PORT,3\nIF LED=1 THEN GOTO 300", "33 83 44 1"},
                    ProgramCase{"SYMBOL LED=PORT,3\nLED=1", "33 211 32"},
                    ProgramCase{"SYMBOL LED=PORT,3\nX=0\nX=X AND @LED", "4 232 200 49 8 23 232"}));

// A value source loads #B first; what is added or subtracted comes to #A.
INSTANTIATE_TEST_SUITE_P(ValueSources, ConformanceProgramTest,
                         testing::Values(ProgramCase{"X=NOT SEC", "27 51 232"},
                                         ProgramCase{"X=1-SEC", "27 49 1 52 22 232"},
                                         ProgramCase{"X=0\nX=X-SEC", "4 232 27 136 52 22 232"},
                                         ProgramCase{"X=0\nX=SEC-X", "4 232 27 136 22 232"},
                                         ProgramCase{"X=0\nX=-SEC-X", "4 232 27 136 21 51 54 232"},
                                         // #B goes to #A while the source loads #B.
                                         ProgramCase{"X=#B XOR RND", "52 31 25 232"},
                                         // The form's argument stays its own beside
                                         // the constants summed before it.
                                         ProgramCase{"Y=0\nX=Y+L1+Y+L2+Y+L3+Y+L4+FREQ(1)\nL1:\nL2:\nL3:\nL4:",
                                                     "4 232 12 97 136 21 18 8 2 21 136 21 21 21 233"}));

// Data inside code: the jump over it, labels that move onto the data, and
// references whose values only the second pass knows.
INSTANTIATE_TEST_SUITE_P(
    DataInCode, ConformanceProgramTest,
    testing::Values(ProgramCase{"X=0\nT:FILL 2,T", "4 232 1 124 0 120 0 120 0"},
                    ProgramCase{"X=0\nDATA 1\nNOP\nDATA 2", "4 232 1 121 0 1 0 1 126 0 2"},
                    ProgramCase{"X=0\nGOSUB 300\nDATA 1", "4 232 2 44 1 1 124 0 1"},
                    ProgramCase{"X=0\nDATA LATER+2,\"AB\",\"A\"\nLATER:", "4 232 1 125 0 127 0 65 66 65"},
                    ProgramCase{"X=0\nDISPL LATER,300,\"AB\"\nLATER:", "4 232 5 6 125 0 44 1 65 66"},
                    // A character constant is a value, whatever its character:
                    // L AND "-" is 119 AND 45, L AND "," 119 AND 44.
                    ProgramCase{"X=L AND \"-\"\nL:", "19 37 0 232"}, ProgramCase{"X=L AND \",\"\nL:", "19 36 0 232"},
                    ProgramCase{"X=0\n\"CH\"=200\n\"C\"=201\nDATA \"CHC\"", "4 232 1 122 0 200 201"},
                    ProgramCase{"X=0\nL1:DATA 1\nIF X,3=1 THEN GOTO L1", "4 232 1 121 0 1 200 83 120 0"},
                    ProgramCase{"X=0\nTEMPADR 5000\nL:NOP\nGOTO L", "4 232 0 1 136 19"},
                    // Under TEMPADR the label before the data moves onto it by
                    // its run address: TAB is 5003, the jump goes to 5005.
                    ProgramCase{"X=1\nTEMPADR 5000\nTAB:DATA 5,6\nY=TAB", "48 1 232 1 141 19 5 6 19 139 19 233"},
                    // A local label stays at the jump over the data: the false
                    // IF goes to 125 and over the data from there, and so
                    // does the jump over DATA 1 across a PRINT without code.
                    ProgramCase{"X=0\nIF X=1 THEN Y=1\nDATA 1,2\nZ=3",
                                "4 232 200 55 84 125 0 48 1 233 1 130 0 1 2 48 3 234"},
                    ProgramCase{"X=1\nDATA 1\nPRINT ;\nDATA 2\nY=2", "48 1 232 1 122 0 1 1 126 0 2 48 2 233"},
                    // The display instruction behind the data is code: the
                    // jump lands on it, at 123.
                    ProgramCase{"X=1\nDATA 1,2\nDISPL 5\nY=2", "48 1 232 1 123 0 1 2 5 1 5 48 2 233"},
                    ProgramCase{"X=1\nDATA 1,2\nDISPL 5", "48 1 232 1 123 0 1 2 5 1 5"}));

TEST(ConformanceListingTest, AProgramMixingExpressionsDataAndTempadr) {
  ProgramFixture fixture;
  fixture.compile(
      "X=0:Y=0:Z=0:W=0\n"
      "X=X*Y+Z*W\n"
      "IF X>5 THEN Y=1:Z=2\n"
      "W=3\n"
      "L1: DATA 1,2,\"AB\"\n"
      "DATA 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25\n"
      "IF X,3=1 THEN GOTO L1  ' back to the data\n"
      "TEMPADR 5000\n"
      "T1:NOP\n"
      "GOTO T1\n"
      "GOTO LATER\n"
      "LATER:RET");
  ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << fixture.message();
  const std::vector<std::string> expected = {
      "\tX=0",
      " 115\t 4 232",
      "\tY=0",
      " 117\t 4 233",
      "\tZ=0",
      " 119\t 4 234",
      "\tW=0",
      " 121\t 4 235",
      "\tX=X*Y+Z*W",
      " 123\t 200 137 16 44 202 139 16 46 21 232  (SP+1)",
      "\tIF X>5 THEN",
      " 133\t 136 48 5 22 81 146 0",
      "\tY=1",
      " 140\t 48 1 233",
      "\tZ=2",
      " 143\t 48 2 234",
      "\tW=3",
      " 146\t 48 3 235",
      "L1\tDATA 1,2,\"AB\"",
      " 149\t 1 181 0 1 2 65 66",
      "\tDATA 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25",
      " 156\t 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 2",
      "\t5",
      "\tIF X,3=1 THEN GOTO L1",
      " 181\t 200 83 152 0",
      "T1\tNOP",
      " 5000\t 0",
      "\tGOTO T1",
      " 5001\t 1 136 19",
      "\tGOTO LATER",
      " 5004\t 1 143 19",
      "LATER\tRET",
      " 5007\t 43",
  };
  EXPECT_EQ(programListing(fixture), expected);
  EXPECT_EQ(fixture.listing()[3], " 10\t 124 0 19 193 0 232 200 54 232 200");

  std::vector<int> program = bytes("4 232 4 233 4 234 4 235  200 137 16 44 202 139 16 46 21 232  136 48 5 22 81 146 0");
  const std::vector<int> rest = bytes("48 1 233 48 2 234 48 3 235  1 181 0 1 2 65 66");
  program.insert(program.end(), rest.begin(), rest.end());
  for (int k = 1; k <= 25; ++k) program.push_back(k);
  const std::vector<int> tail = bytes("200 83 152 0  0 1 136 19 1 143 19 43");
  program.insert(program.end(), tail.begin(), tail.end());
  EXPECT_EQ(fixture.code(), linkedFirstBlock(program));
}

TEST(ConformanceListingTest, BitMergingSendvAndHeldBackDisplayBytes) {
  ProgramFixture fixture;
  fixture.compile(
      "X=0\nLOOP:\nX,1=1\nX,2=1\nSENDV 1,2,X\nDISPL \"AB\"\nDISPL 5\n"
      "IF X=1 THEN GOTO LOOP ' again\nIF X=2 THEN X=3\nDISPL 6\nRET\nPRINT 0;\"HI\";X");
  ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << fixture.message();
  const std::vector<std::string> expected = {
      "\tX=0",
      " 115\t 4 232",
      "LOOP\tX,1=1",
      " 117\t 200 209 232",
      "\tX,2=1",
      " 120\t 210 232",  // rewrites the previous write code: one read, one write
      "\tSENDV 1,2,X",
      " 121\t 200 49 232 113 17",
      "\tDISPL \"AB\"",
      "\tDISPL 5",
      "\t",
      " 126\t 5 3 65 66 5",
      "\tIF X=1 THEN GOTO LOOP",
      " 131\t 200 55 68 117 0",
      "\tIF X=2 THEN",
      " 136\t 200 49 2 22 84 146 0",
      "\tX=3",
      " 143\t 48 3 232",
      "\tDISPL 6",
      "\t",
      " 146\t 5 1 6",
      "\tRET",
      " 149\t 43",
      "\tPRINT 0;\"HI\";X",
      " 150\t 105 0 72 73 200 101 2",
  };
  EXPECT_EQ(programListing(fixture), expected);
}

TEST(ConformanceListingTest, ForwardReferencesOfNeighbouringStatementsAreAllPatched) {
  struct Case {
    const char* source;
    std::vector<std::string> codeLines;  // the listing's code lines, in order
  } cases[] = {
      {"GOTO A\nGOTO B\nA:\nB:NOP", {" 115\t 1 121 0", " 118\t 1 121 0", " 121\t 0"}},
      {"X=0\nIF X=1 THEN GOSUB LATER\nNOP\nLATER:RET",
       {" 115\t 4 232", " 117\t 200 55 84 125 0", " 122\t 2 126 0", " 125\t 0", " 126\t 43"}},
      {"X=0\nORG 1000\nDATA 1\nDATA ORG\nDATA ORG", {" 115\t 4 232", " 1000\t 1", " 1001\t 232 3", " 1003\t 232 3"}},
  };
  for (const Case& c : cases) {
    ProgramFixture fixture;
    fixture.compile(c.source);
    ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << c.source << ": " << fixture.message();
    std::vector<std::string> codeLines;
    for (const std::string& line : programListing(fixture)) {
      if (line.starts_with(' ')) codeLines.push_back(line);
    }
    EXPECT_EQ(codeLines, c.codeLines) << c.source;
  }
}

TEST(ConformanceBlocksTest, ABlockInTheWayOfTheFirstBlocksTrailerOverlaps) {
  struct Case {
    const char* source;
    bool overlaps;
  } cases[] = {
      {"X=0\nORG 117\nY=1", true},                                  // block 1 ends at 117; its trailer takes 117 to 119
      {"X=0\nORG 119\nY=1", true},   {"X=0\nORG 120\nY=1", false},  // right behind the trailer
      {"X=0\nORG 110\nY=1", true},                                  // refused already as the byte is stored
      {"DATA 5\nORG 2\nY=1", false},                                // no prologue, no trailer
  };
  for (const Case& c : cases) {
    ProgramFixture fixture;
    fixture.compile(c.source);
    if (c.overlaps) {
      EXPECT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Failed) << c.source;
      EXPECT_EQ(fixture.message(), "překrytí bloku") << c.source;
    } else {
      EXPECT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << c.source << ": " << fixture.message();
    }
  }
}

TEST(ConformanceBlocksTest, PseudoNamesAndSumsInLaterBlocks) {
  ProgramFixture fixture;
  fixture.compile(
      "X=0\nORG 1000\nDATA 100,200,SUMBLOCK\nDATA LENBLOCK,ORG\n"
      "ORG 2000\nDATA SUMBLOCK,ORG,LENBLOCK\nOFFMOVE");
  ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << fixture.message();
  // Block 2 holds 100 200 SB 0 8 0 232 3: its other bytes add up to 543, so
  // the SUMBLOCK byte is the low byte of 0-543. Block 3: 208 7 6 0 add up to
  // 221, the byte is 35.
  std::vector<int> expected = linkedFirstBlock(bytes("4 232"));
  const std::vector<int> later = bytes("100 200 225 0 8 0 232 3  35 0 208 7 6 0");
  expected.insert(expected.end(), later.begin(), later.end());
  EXPECT_EQ(fixture.code(), expected);

  const BlockTable& blocks = fixture.ctx->code.blocks;
  ASSERT_EQ(blocks.count, 3);
  const Block& first = blocks.entries[1];
  EXPECT_EQ(first.start, 0);
  EXPECT_EQ(first.end, kPrologueBytes + 2 + 3);
  EXPECT_EQ(first.sum, 8183);
  const struct { int start, end, send, sum; } later_blocks[] = {{1000, 1008, 1, 543}, {2000, 2006, 0, 221}};
  for (int k = 0; k < 2; ++k) {
    const Block& block = blocks.entries[static_cast<std::size_t>(k + 2)];
    EXPECT_EQ(block.start, later_blocks[k].start) << k + 2;
    EXPECT_EQ(block.end, later_blocks[k].end) << k + 2;
    EXPECT_EQ(block.send, later_blocks[k].send) << k + 2;
    EXPECT_EQ(block.sum, later_blocks[k].sum) << k + 2;
  }
  const std::vector<std::string> listing = programListing(fixture);
  ASSERT_GE(listing.size(), 6u);
  EXPECT_EQ(listing[5], " 1004\t 8 0 232 3");
}

TEST(ConformanceSteppingTest, MarksRedirectThePrologueAndSkipDataLines) {
  ProgramFixture fixture;
  fixture.compile("!2\nL1:X=1\nGOTO L1\nY=2");
  ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << fixture.message();
  // The label names the mark in front of its line's code.
  EXPECT_EQ(fixture.code(), linkedFirstBlock(bytes("63 48 1 232 63 1 115 0 48 2 233"), 54));
  // The redirected jump is not shown in the listing.
  EXPECT_EQ(fixture.listing()[1], " 0\t 1 12 0 1 118 0 1 121 0 1");

  // DATA (with its jump) and KEYGOTO lines take no mark; the next line does.
  fixture.compile("!\nDATA 5\nKEYGOTO 300\nX=1");
  ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << fixture.message();
  EXPECT_EQ(fixture.userCode(), bytes("1 119 0 5 6 44 1 63 48 1 232"));

  // A mark per line, not per statement; the label that an IF defines on the
  // next line names that line's mark.
  fixture.compile("!2\nX=1:Y=2\nZ=3\nW=4");
  ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << fixture.message();
  EXPECT_EQ(fixture.userCode(), bytes("63 48 1 232 48 2 233 63 48 3 234 48 4 235"));
  fixture.compile("X=0\n!2\nIF X=1 THEN Y=1\nZ=2");
  ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << fixture.message();
  EXPECT_EQ(fixture.userCode(), bytes("4 232 63 200 55 84 126 0 48 1 233 63 48 2 234"));
}

TEST(ConformanceIncludeTest, IncludedLinesAreListedBetweenTheIncludeAndItsEnd) {
  ProgramFixture fixture;
  fixture.files.files["LIB.TVX"] = "Z=2\r\nINCLUDE LIB2.TXT\r\n";
  fixture.files.files["LIB2.TXT"] = "W=3\r\n";
  fixture.compile("X=0\nINCLUDE LIB\nY=1");
  ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << fixture.message();
  const std::vector<std::string> expected = {
      "\tX=0",
      " 115\t 4 232",
      "INCLUDE LIB\\",
      "\tZ=2",
      " 117\t 48 2 233",
      "INCLUDE LIB2.TXT\\",
      "\tW=3",
      " 120\t 48 3 234",
      "     end LIB2.TXT",
      "     end LIB.TVX",
      "\tY=1",
      " 123\t 48 1 235",
  };
  EXPECT_EQ(programListing(fixture), expected);

  // The end of an included file forgets its last statement, so data behind
  // it gets its jump; a pending IF label lands on the including file's line.
  fixture.files.files["LIB.TVX"] = "RET\r\n";
  fixture.compile("X=0\nINCLUDE LIB\nDATA 1");
  ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << fixture.message();
  EXPECT_EQ(fixture.userCode(), bytes("4 232 43 1 122 0 1"));
  fixture.files.files["LIB.TVX"] = "IF X=1 THEN Y=1\r\n";
  fixture.compile("X=0\nINCLUDE LIB\nX=1");
  ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << fixture.message();
  EXPECT_EQ(fixture.userCode(), bytes("4 232 200 55 84 125 0 48 1 233 48 1 232"));

  // An error inside the file points behind the INCLUDE statement as written,
  // trailing blanks included.
  fixture.files.files["LIB.TVX"] = "Z=2\r\nZ,3=2\r\n";
  fixture.compile("X=0\n  INCLUDE LIB   \nY=1");
  EXPECT_EQ(fixture.message(), "chybný stav bitu (0;1) (ve vlozenem souboru LIB.TVX)");
  EXPECT_EQ(fixture.outcome.cursorLine, 1);
  EXPECT_EQ(fixture.outcome.cursorColumn, 16);
}

TEST(ConformanceSaveCodeTest, TheOperandChoosesFormAndFile) {
  const struct {
    const char* statement;
    const char* file;
    const char* text;
  } cases[] = {
      {"SAVECODE 300", "savecode.txt", "data 10,20,"},      // a word constant: DATA lines
      {"@N=3\nSAVECODE N", "savecode.txt", "data 10,20,"},  // a user name counts as a word
      {"SAVECODE 1", "savecode.txt", "10\r\n20\r\n"},
      {"SAVECODE my_f.x1", "MY_F.X1", "data 10,20,"},
      {"SAVECODE ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRST", "data 10,20,"},
  };
  for (const auto& c : cases) {
    ProgramFixture fixture;
    fixture.compile(std::string("DATA 10,20\n") + c.statement);
    ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << c.statement << ": " << fixture.message();
    EXPECT_EQ(fixture.file(c.file), c.text) << c.statement;
  }
  // The dump holds every block, also one that is not sent, and the trailer.
  ProgramFixture blocks;
  blocks.compile("SAVECODE 12\nX=1\nORG 1000\nDATA 7\nOFFMOVE");
  ASSERT_EQ(blocks.outcome.kind, CompileOutcome::Kind::Success) << blocks.message();
  const std::vector<int> code = blocks.code();
  ASSERT_EQ(code.size(), kPrologueBytes + 3 + 3 + 1);
  std::string table;
  for (std::size_t k = 0; k < code.size(); ++k) table += std::to_string(code[k]) + ((k + 1) % 12 ? "\t" : "\r\n");
  EXPECT_EQ(blocks.file("savecode.txt"), table);

  ProgramFixture fixture;
  fixture.compile("DATA 10,20\nSAVECODE 0");
  ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << fixture.message();
  EXPECT_FALSE(fixture.files.exists("savecode.txt"));
}

}  // namespace
