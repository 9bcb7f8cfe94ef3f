/*
 * Checks the built-in table of instruction forms: which form a text selects, how far a lookup
 * moves the position, and what the stored entries contain. Lookups go by prefix, so the order of
 * the table decides between names that begin alike. A text that matches nothing yields an end
 * index, not an error.
 */
#include "compiler/names/instruction_table.h"

#include <gtest/gtest.h>

// RETURN must stand before RET, and RECV and RECB before REC, because the shorter name would match
// the longer statements too. A prefix is enough, so GOTOX selects GOTO. Unknown and empty
// statements give kStatementEnd, whose entry is empty.
TEST(InstructionTable, StatementFormsMatchByPrefixInTableOrder) {
  const InstructionTable table;
  struct Case {
    std::string_view statement;
    int number;
  } cases[] = {
      // clang-format off
      {"RETURN", 3}, {"RET", 4}, {"RECV 1,2", 16}, {"RECB 1", 17}, {"REC 3", 18},
      {"GOTOX", 1},  {"NOP", 19}, {"FOO", InstructionTable::kStatementEnd}, {"", InstructionTable::kStatementEnd},
      // clang-format on
  };
  for (const auto& c : cases) EXPECT_EQ(table.findStatementForm(c.statement), c.number) << c.statement;
  EXPECT_EQ(table.statementForm(3).opcode, 43);
  EXPECT_EQ(table.statementForm(4).opcode, 43);
  EXPECT_TRUE(table.statementForm(InstructionTable::kStatementEnd).entry.empty());
}

// Positions count from 1, and a match moves them just behind the matched name: "TRIS(" has five
// characters, so 1 becomes 6. SECONDS matches SEC and stops at 4, and small letters match as well.
// Without a match the index is 17 for targets or 21 for sources, and the position stays.
TEST(InstructionTable, TargetAndSourceLookupsAdvanceThePosition) {
  const InstructionTable table;
  struct Case {
    std::string_view text;
    std::size_t pos;
    bool target;
    int index;
    std::size_t after;
  } cases[] = {
      {"TRIS(3)=1", 1, true, 7, 6},    {"TRIS=5", 1, true, 10, 5},   {"SECONDS=1", 1, true, 0, 4},
      {"X=1", 1, true, 17, 1},         {"X=TRIS", 3, false, 3, 7},   {"X=sec", 3, false, 0, 6},
      {"X=READP(2)", 3, false, 11, 9}, {"X=READP", 3, false, 12, 8}, {"X=Q", 3, false, 21, 3},
  };
  for (const auto& c : cases) {
    std::size_t pos = c.pos;
    int index = c.target ? table.findTargetForm(c.text, pos) : table.findSourceForm(c.text, pos);
    EXPECT_EQ(index, c.index) << c.text;
    EXPECT_EQ(pos, c.after) << c.text;
  }
  struct Opcode {
    bool target;
    int index;
    int opcode;
  } opcodes[] = {{true, 0, 29},  {false, 0, 27}, {true, 1, 30},  {false, 1, 28}, {true, 3, 32},
                 {false, 2, 33}, {true, 7, 34},  {true, 10, 58}, {false, 3, 59}};
  for (const auto& o : opcodes) {
    EXPECT_EQ((o.target ? table.targetForm(o.index) : table.sourceForm(o.index)).opcode, o.opcode);
  }
}

TEST(InstructionTable, EntriesAreStoredExactly) {
  const InstructionTable table;
  EXPECT_EQ(table.statementForm(17).entry, "RECB,118,p[7],d[0]]");
  EXPECT_EQ(table.targetForm(12).entry, "LO(,v*2+144");
  EXPECT_EQ(table.sourceForm(20).entry, "HI(,50,v*2+49");
  EXPECT_EQ(table.keyword(35).view(), "SAVECODE,");
  EXPECT_EQ(table.targetForm(8).name, "OUT(");
  EXPECT_EQ(table.targetForm(8).itemList(), ",34,p+96,r,c");
}

// The words come in the order statements, sources, keywords, so index 19 is the first source.
// Separators are cut off: the keyword stored as "SAVECODE," appears without its comma.
TEST(InstructionTable, HighlightWordsComeFromStatementsSourcesAndKeywords) {
  const InstructionTable table;
  auto words = table.highlightWords();
  ASSERT_EQ(words.size(), 19u + 21u + 36u);
  EXPECT_EQ(words.front(), "GOTO");
  EXPECT_EQ(words[19], "SEC");
  EXPECT_EQ(words.back(), "SAVECODE");
}
