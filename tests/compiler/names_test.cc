/*
 * Tests what a program can define: labels, named constants, variables, text symbols, inline data
 * and character substitutions, together with the tables that hold them. Most tests hand a
 * statement to the compile function for its kind and then look at the tables and the error text of
 * the context. Labels and named constants share one name table, while variables and text symbols
 * have their own, and a name taken in one can be refused in another. The last tests drive the
 * variable and section tables directly, without a context.
 */
#include "compiler/names/names.h"

#include <gtest/gtest.h>

#include "compiler/definitions.h"
#include "context_fixture.h"
#include "platform/cp852.h"
#include "platform/text.h"

namespace {

// Failing cases mostly run in a new context, often with the names copied over, so that the error
// of one case cannot be taken for that of the next.
class NamesTest : public ::testing::Test {
 protected:
  ContextFixture f;
  CompileContext& ctx = f.ctx;

  // Compiles S as a definition statement and returns the error text, which
  // says all that its status says.
  std::string define(std::string_view S) {
    f.statement(S);
    (void)compileDefinition(ctx, ctx.statement.text);
    return f.error();
  }
  // The same for a label line.
  std::string label(std::string_view S, std::string_view line = "", int numberInLine = 1) {
    // A label line is judged by more than its own text. The whole line tells what follows the
    // label, and numberInLine tells whether it comes first; by default the label stands alone as
    // the first statement.
    f.statement(S);
    ctx.lines.line = line.empty() ? S : line;
    ctx.statement.endColumn = static_cast<std::uint16_t>(S.size() + 1);
    ctx.statement.numberInLine = numberInLine;
    (void)compileLabelLine(ctx, ctx.statement.text);
    return f.error();
  }
  // Null when the name is unknown. The pointer leads into the table of the context, so it shows
  // later changes to that entry.
  const NameEntry* entry(std::string_view name) {
    int index = ctx.names.names.find(name);
    return index < 0 ? nullptr : &ctx.names.names.entries[static_cast<std::size_t>(index)];
  }
};

// Type 1 marks a label in code, with the run address as its value. The name is also left for the
// listing, and a second label of the same name is refused.
TEST_F(NamesTest, LabelTakesTheRunAddressAndBecomesTheListingLabel) {
  ctx.code.RunAddress = 120;
  EXPECT_EQ(label("LOOP"), "");
  ASSERT_NE(entry("LOOP"), nullptr);
  EXPECT_EQ(entry("LOOP")->value, 120);
  EXPECT_EQ(entry("LOOP")->type, 1);
  EXPECT_EQ(ctx.statement.pendingListingLabel, "LOOP");
  EXPECT_EQ(label("LOOP"), "jméno LOOP obsazeno"_cp852);
}

// Ten characters are the longest label. The same text "LOOP X" gives different errors by its place
// in the line: as the first statement it lacks a colon, as the second it is not taken for a label
// at all. A name already used for a variable is refused too.
TEST_F(NamesTest, LabelLineFailures) {
  struct Case {
    std::string_view S;
    int numberInLine;
    std::string_view error;
  };
  const Case cases[] = {
      {"ABCDEFGHIJ", 1, ""},
      {"ABCDEFGHIJK", 1, "dlouhé jméno"_cp852},
      {"LOOP X", 1, "chybí \":\""_cp852},
      {"1LOOP", 1, "návěští nesmí zacínat císlicí"_cp852},
      {"LO.OP", 1, "nepřípustný znak \".\""_cp852},
      {"VAR", 1, "jméno VAR obsazeno"_cp852},
      {"LOOP X", 2, "\" X\"=znak(y) bez významu"_cp852},
      {"LOOP", 2, "\"LOOP\"=znak(y) bez významu"_cp852},
  };
  for (const Case& c : cases) {
    ContextFixture fresh;
    fresh.ctx.names.variables.define(8, "VAR");
    fresh.statement(c.S);
    fresh.ctx.lines.line = c.S;
    fresh.ctx.statement.numberInLine = c.numberInLine;
    // The returned status and the error text have to agree: success exactly when no text is
    // expected.
    EXPECT_EQ(static_cast<bool>(compileLabelLine(fresh.ctx, fresh.ctx.statement.text)), c.error.empty()) << c.S;
    EXPECT_EQ(fresh.error(), c.error) << c.S;
  }
}

// The type depends on the statement that follows in the same line, where a backslash separates the
// statements: type 2 before DATA, type 1 before anything else tried here.
TEST_F(NamesTest, LabelBeforeDataIsADataLabel) {
  EXPECT_EQ(label("TAB", "TAB\\DATA 5,6\\"), "");
  EXPECT_EQ(entry("TAB")->type, 2);
  EXPECT_EQ(label("CODE", "CODE\\X=1\\"), "");
  EXPECT_EQ(entry("CODE")->type, 1);
}

// The type holds the section number times 4 plus the kind of label, so a code label in section 3
// has 3 * 4 + 1 = 13. The first label of a new table lands in entry 7.
TEST_F(NamesTest, LabelInsideASectionCarriesTheSectionNumber) {
  ContextFixture pre(true);
  pre.ctx.driver.InSection = true;
  pre.ctx.names.sections.count = 3;
  ASSERT_TRUE(DefineLabel(pre.ctx, "SUB")) << pre.error();
  EXPECT_EQ(pre.ctx.names.names.entries[7].type, 3 * 4 + 1);
}

// Constants take their places from the same table as labels, so @K fails once 894 labels are in.
// The full table is then copied into a context without an error, which shows that a label is
// refused for the same reason and not because of the earlier failure.
TEST_F(NamesTest, NameTableHolds894UserEntries) {
  for (int i = 0; i < 894; ++i) {
    ASSERT_TRUE(DefineLabel(ctx, (ShortStr("L") + wordToText(static_cast<std::uint16_t>(i)).view()).view())) << i;
  }
  ASSERT_TRUE(ctx.ok());
  EXPECT_EQ(define("@K=1"), "mávěští vyčerpána"_cp852);
  ContextFixture more;
  more.ctx.names = ctx.names;
  EXPECT_FALSE(DefineLabel(more.ctx, "ONEMORE"));
  EXPECT_EQ(more.error(), "mávěští vyčerpána"_cp852);
}

TEST_F(NamesTest, LookupsAnswerLikeAWalkOverTheTable) {
  NameTable& table = ctx.names.names;
  // The plain search that the faster lookup has to agree with: it goes through the entries in
  // order, so the lowest index wins when a name occurs twice.
  auto walk = [&](std::string_view name) {
    for (int i = 0; i < NameTable::kCapacity; ++i) {
      if (table.entries[static_cast<std::size_t>(i)].name == name) return i;
    }
    return -1;
  };
  // Enough names to collide in any hash, constants between the labels, and
  // a label that repeats a time name.
  for (int i = 0; i < 600; ++i) {
    // The names run from N0 to N4193 in steps of 7, so N4200 below is a near miss that must not be
    // found. Each fiftieth round adds a constant, from C0 to C550, so that both kinds are mixed.
    ASSERT_TRUE(DefineLabel(ctx, (ShortStr("N") + wordToText(static_cast<std::uint16_t>(i * 7)).view()).view())) << i;
    if (i % 50 == 0) {
      EXPECT_EQ(define((ShortStr("@C") + wordToText(static_cast<std::uint16_t>(i)).view() + "=3").view()), "");
    }
  }
  ASSERT_TRUE(DefineLabel(ctx, "GETSEC"));
  ASSERT_TRUE(ctx.ok());
  // An entry written in place, as the lower layers' tests do.
  table.entries[static_cast<std::size_t>(table.nextFree)] = NameEntry{"DIRECT", 5, 0};
  ++table.nextFree;
  // Covers first and last names, both kinds of entry, the repeated name, the entry written without
  // a define call, an unknown name and the empty name.
  for (std::string_view name :
       {"N0", "N7", "N4193", "N4200", "C0", "C550", "GETSEC", "GETYEAR", "DIRECT", "NOPE", ""}) {
    EXPECT_EQ(table.find(name), walk(name)) << name;
  }
  EXPECT_FALSE(DefineLabel(ctx, "GETSEC"));
  EXPECT_EQ(f.error(), "jméno GETSEC obsazeno"_cp852);

  // A copied table must answer for itself. After the reset N7 is gone, and defining it again gives
  // the first user entry, so nothing of the old lookup may remain.
  ContextFixture next;
  next.ctx.names = ctx.names;
  next.ctx.names.resetForRun(false);
  EXPECT_EQ(next.ctx.names.names.find("N7"), -1);
  EXPECT_TRUE(DefineLabel(next.ctx, "N7")) << next.error();
  EXPECT_EQ(next.ctx.names.names.find("N7"), NameTable::kFirstUser);
}

// Unlike a label, a constant may be given a new value, and @ and SYMBOL are two spellings of the
// same definition. A text of one character counts as its code, so "A" becomes the constant 65 and
// the table of text symbols stays empty.
TEST_F(NamesTest, NamedConstantsMayBeRedefined) {
  EXPECT_EQ(define("@X=5"), "");
  EXPECT_EQ(entry("X")->value, 5);
  EXPECT_EQ(entry("X")->type, 0);
  EXPECT_EQ(define("SYMBOL X=7"), "");
  EXPECT_EQ(entry("X")->value, 7);
  EXPECT_EQ(define("@Q=\"A\""), "");
  EXPECT_EQ(entry("Q")->value, 65);
  EXPECT_EQ(ctx.names.symbols.count, 0);
}

// "#3" asks for a fixed number, while a bare "#" takes the first free one from 8 upwards. An
// explicit definition also switches off AutoDefineVariables. Nine characters are the longest
// variable name, one less than for a label.
TEST_F(NamesTest, VariableDefinitions) {
  EXPECT_EQ(define("@V=#3"), "");
  EXPECT_EQ(ctx.names.variables.name(3), "V");
  EXPECT_FALSE(ctx.statement.AutoDefineVariables);
  EXPECT_EQ(define("@A=#"), "");
  EXPECT_EQ(ctx.names.variables.name(8), "A");
  EXPECT_EQ(define("@NINECHARS=#"), "");
  EXPECT_EQ(ctx.names.variables.name(9), "NINECHARS");

  struct Case {
    std::string_view S;
    std::string_view error;
  };
  const Case cases[] = {
      {"@W=#3", "pozice obsazena"_cp852},        {"@W=#30", "var=#8..#23"_cp852},
      {"@A=#", "jméno A obsazeno"_cp852},        {"@TENCHARSXX=#12", "dlouhé jméno"_cp852},
      {"@TENCHARSXX=#", "dlouhé jméno"_cp852},   {"@W=#X", "chybné pořadí proměnné (\"#\" nebo \"#X\""_cp852},
      {"@SECONDS=1", "jméno nelze požít"_cp852}, {"@1X=1", "návěští nesmí zacínat císlicí"_cp852},
  };
  for (const Case& c : cases) {
    ContextFixture fresh;
    // The cases rely on V at 3 and A at 8 from above, so the names are copied into each new
    // context.
    fresh.ctx.names = ctx.names;
    fresh.statement(c.S);
    EXPECT_FALSE(compileDefinition(fresh.ctx, fresh.ctx.statement.text)) << c.S;
    EXPECT_EQ(fresh.error(), c.error) << c.S;
  }
}

// Numbers 8 to 23 are the ones that "#" hands out. With these 16 taken the definition fails,
// although lower numbers such as 3 can still be asked for by number.
TEST_F(NamesTest, NoFreeVariableLeft) {
  for (int i = 8; i < 24; ++i) ctx.names.variables.define(i, "V" + std::to_string(i));
  EXPECT_EQ(define("@Z=#"), "proměnné jsou vyčerpány"_cp852);
}

// Symbols are numbered from 1 and stored without their quotes. Each text takes its length plus one
// place in the pool: 6 + 1 for PORT,3 and 3 + 1 for each of the others.
TEST_F(NamesTest, TextSymbols) {
  EXPECT_EQ(define("SYMBOL LED=PORT,3"), "");
  EXPECT_EQ(define("@MSG=\"A\\B\""), "");
  EXPECT_EQ(define("@NEXT=\"X,Y\""), "");
  const SymbolTable& symbols = ctx.names.symbols;
  EXPECT_EQ(symbols.find("LED"), 1);
  EXPECT_EQ(symbols.texts[1], "PORT,3");
  // A backslash inside a quoted text does not split it.
  EXPECT_EQ(symbols.texts[2], "A\\B");
  EXPECT_EQ(symbols.texts[3], "X,Y");
  EXPECT_EQ(symbols.poolUsed, 7u + 4u + 4u);
  EXPECT_EQ(define("@LED=X,1"), "jméno LED obsazeno"_cp852);
}

// A text without quotes is accepted only with a comma in it, so NOCOMMA is a wrong definition and
// not a symbol. An unclosed quote has a message of its own.
TEST_F(NamesTest, TextSymbolFailures) {
  struct Case {
    std::string_view S;
    std::string_view error;
  };
  const Case cases[] = {
      {"@T=\"OPEN", "schází \""_cp852}, {"@T=NOCOMMA", "chybná definice"_cp852}, {"@=5", "chybná definice"_cp852},
      {"@\"", "chybná definice"_cp852}, {"SYMBOL", "chybná definice"_cp852},
  };
  for (const Case& c : cases) {
    ContextFixture fresh;
    fresh.statement(c.S);
    EXPECT_FALSE(compileDefinition(fresh.ctx, fresh.ctx.statement.text)) << c.S;
    EXPECT_EQ(fresh.error(), c.error) << c.S;
  }
}

TEST_F(NamesTest, SymbolTableAndPoolCapacities) {
  // Thirty short texts use only 30 * 4 = 120 places of the pool, so the refusal of the next one
  // comes from the number of symbols.
  for (int i = 1; i <= 30; ++i) ASSERT_EQ(define("@S" + std::to_string(i) + "=A,B"), "") << i;
  EXPECT_EQ(define("@S31=A,B"), "plný zásobník textů"_cp852);

  ContextFixture pool;
  std::string text(100, 'X');
  // The comma makes the unquoted text a symbol. Each one takes 100 + 1 places, so four use 404.
  // The next has 43 characters and takes the remaining 44, after which even a text of one
  // character has no room.
  text[0] = ',';
  for (int i = 0; i < 4; ++i) {
    pool.statement("@P" + std::to_string(i) + "=" + text);
    ASSERT_TRUE(compileDefinition(pool.ctx, pool.ctx.statement.text)) << i;
  }
  ASSERT_TRUE(pool.ctx.ok());  // 404 of 448 places used
  pool.statement("@P4=," + std::string(42, 'Y'));
  EXPECT_TRUE(compileDefinition(pool.ctx, pool.ctx.statement.text));
  ASSERT_TRUE(pool.ctx.ok());  // exactly full
  pool.statement("@P5=,");
  EXPECT_FALSE(compileDefinition(pool.ctx, pool.ctx.statement.text));
  EXPECT_EQ(pool.error(), "plný zásobník textů"_cp852);
}

// A value that fits a byte is emitted as one byte, and 300 as two, low byte first: 44 + 1 * 256.
// The unknown name gives two zero bytes and a reference to offset 3, just behind the three bytes
// before it.
TEST_F(NamesTest, InlineData) {
  EXPECT_EQ(define("@5"), "");
  EXPECT_EQ(define("@300"), "");
  EXPECT_EQ(define("@LATER"), "");
  EXPECT_EQ(f.bytes(), (std::vector<int>{5, 44, 1, 0, 0}));
  EXPECT_EQ(f.references().substr(0, 8), "LATER,3,");
  EXPECT_EQ(define("@(1"), "chybná definice"_cp852);
}

// 200 and 201 are the bytes C8 and C9. With C defined before CH, two entries apply in the order
// given, so the C of "CH" is replaced alone and its H remains. A third entry brings the pairs
// forward, and CH is then replaced as a whole. A lone H has no entry and stays.
TEST_F(NamesTest, CharacterSubstitutionsPutPairsFirstFromTheThirdEntryOn) {
  struct Case {
    std::vector<std::string_view> definitions;
    std::string_view applied;  // "CHC" after the definitions
  } cases[] = {
      {{"\"CH\"=200", "\"C\"=201"}, "\xC8\xC9"},
      {{"\"C\"=201", "\"CH\"=200"}, "\xC9H\xC9"},  // two entries stay as defined
      {{"\"C\"=201", "\"CH\"=200", "\"X\"=202"}, "\xC8\xC9"},
  };
  for (const Case& c : cases) {
    ContextFixture fresh;
    for (std::string_view S : c.definitions) {
      fresh.statement(S);
      ASSERT_TRUE(compileCharSubstitution(fresh.ctx, fresh.ctx.statement.text)) << S;
    }
    ASSERT_TRUE(fresh.ctx.ok());
    EXPECT_EQ(fresh.ctx.names.substitutions.apply("CHC"), c.applied) << c.definitions.size();
    EXPECT_EQ(fresh.ctx.names.substitutions.apply("H"), "H");
  }
}

TEST_F(NamesTest, CharacterSubstitutionFailures) {
  // Repeating the same character is accepted and still uses up an entry, so the table is full
  // after 20 equal definitions.
  for (int i = 0; i < 20; ++i) {
    f.statement("\"A\"=66");
    ASSERT_TRUE(compileCharSubstitution(ctx, ctx.statement.text)) << i;
  }
  ASSERT_TRUE(ctx.ok());
  f.statement("\"A\"=66");
  EXPECT_FALSE(compileCharSubstitution(ctx, ctx.statement.text));
  EXPECT_EQ(f.error(), "tab. znaků obsazena (max.20)"_cp852);
  // Covers three characters, a code above 255, a missing code, a missing equals sign and unclosed
  // quotes; all share one message.
  for (std::string_view S : {"\"ABC\"=1", "\"A\"=300", "\"A\"=", "\"A\"X", "\"", "\"A"}) {
    ContextFixture fresh;
    fresh.statement(S);
    EXPECT_FALSE(compileCharSubstitution(fresh.ctx, fresh.ctx.statement.text)) << S;
    EXPECT_EQ(fresh.error(), "chybná náhrada znaku (\"znak\"=kód)"_cp852) << S;
  }
}

// Positions count from 1. An unknown name gives the first free entry and leaves the position
// alone, so the caller can still read the name there. COUNT is found in small letters too, and the
// position moves from 3 past its five characters to 8.
TEST_F(NamesTest, VariableLookupMovesPastAKnownName) {
  ctx.names.variables.define(10, "COUNT");
  std::size_t pos = 3;
  EXPECT_EQ(LookupVariable(ctx, "X=OTHER+1", pos), 8);  // not a variable: the first free entry
  EXPECT_EQ(pos, 3u);
  pos = 3;
  EXPECT_EQ(LookupVariable(ctx, "X=count+1", pos), 10);
  EXPECT_EQ(pos, 8u);
}

// Renaming and freeing entries must leave no trace of the old name, and names
// that begin alike must still be told apart, the lowest entry first.
TEST(VariableTableTest, LookupsFollowEveryRenaming) {
  VariableTable variables;
  variables.resetForRun();
  EXPECT_EQ(variables.find("*"), 0);
  EXPECT_EQ(variables.find(""), VariableTable::kFirstFree);
  EXPECT_EQ(variables.indexOf(""), -1);

  // AB is entered twice on purpose: the lookup must give the lower entry, 3, and once that one is
  // renamed it must fall back to 12. With 8, 9 and 12 taken, 10 is the first free entry.
  variables.define(3, "AB");
  variables.define(9, "A");
  variables.define(12, "AB");
  variables.define(8, "AC");
  EXPECT_EQ(variables.find("AB"), 3);
  EXPECT_EQ(variables.find("A"), 9);
  EXPECT_EQ(variables.find("AC"), 8);
  EXPECT_EQ(variables.find("AD"), 10);  // not there: the first free entry
  EXPECT_EQ(variables.find("*"), 0);

  variables.define(3, "BB");
  EXPECT_EQ(variables.find("AB"), 12);
  EXPECT_EQ(variables.find("BB"), 3);
  // An empty name frees the entry, which then becomes the first free one again.
  variables.define(9, "");
  EXPECT_EQ(variables.indexOf("A"), -1);
  EXPECT_EQ(variables.firstFree(), 9);

  for (int i = 0; i < VariableTable::kCount; ++i) {
    if (!variables.isNamed(i)) variables.define(i, "V" + std::to_string(i));
  }
  // With no entry left, find gives kCount, one past the last valid index, so the result has to be
  // checked before it is used as an index.
  EXPECT_EQ(variables.find("NEW"), VariableTable::kCount);
  EXPECT_EQ(variables.find("V23"), 23);
}

// Sections 1 (lines 10-20) and 2 (lines 30-40); references come from the
// line given.
class SectionTest : public ::testing::Test {
 protected:
  SectionTable table;
  void SetUp() override {
    // Sections are numbered from 1, since 0 stands for an empty place in the list of calls.
    table.count = 2;
    table.sections[1].firstLine = 10;
    table.sections[1].lastLine = 20;
    table.sections[2].firstLine = 30;
    table.sections[2].lastLine = 40;
  }
};

TEST_F(SectionTest, LinesInsideUnusedSections) {
  EXPECT_TRUE(table.inside(10));
  EXPECT_TRUE(table.inside(20));
  EXPECT_FALSE(table.inside(25));
  EXPECT_TRUE(table.inside(35));
  table.markUsed(2);
  EXPECT_FALSE(table.inside(35));
}

TEST_F(SectionTest, ReferenceFromOutsideMarksTheSectionUsed) {
  table.noteReference(1, 15, false);
  EXPECT_TRUE(table.inside(15));  // from inside itself: nothing
  table.noteReference(1, 50, false);
  EXPECT_FALSE(table.inside(15));
}

// A call out of section 2 proves nothing while section 2 is itself unused, so it is only noted
// there, and only once even when repeated. When section 2 is then used from outside, section 1 is
// marked along with it.
TEST_F(SectionTest, CallsFromALaterSectionFollowItsUse) {
  table.noteReference(1, 35, true);  // section 2 calls section 1
  EXPECT_TRUE(table.inside(15));
  EXPECT_EQ(table.sections[2].calls[0], 1);
  table.noteReference(1, 35, true);
  EXPECT_EQ(table.sections[2].calls[1], 0);
  table.noteReference(2, 50, false);
  EXPECT_FALSE(table.inside(35));
  EXPECT_FALSE(table.inside(15));
}

// Here the caller, section 1, comes before the section it calls. The call is neither noted in
// either section nor taken as a use, so section 2 stays unused.
TEST_F(SectionTest, CallToALaterSectionIsNotRecorded) {
  table.noteReference(2, 15, true);
  EXPECT_EQ(table.sections[1].calls[0], 0);
  EXPECT_EQ(table.sections[2].calls[0], 0);
  EXPECT_TRUE(table.inside(35));
}

TEST_F(SectionTest, NinthCalledSectionIsMarkedAtOnce) {
  table.count = 10;
  for (int s = 1; s <= 9; ++s) {
    table.sections[s].firstLine = static_cast<std::uint16_t>(10 * s);
    table.sections[s].lastLine = static_cast<std::uint16_t>(10 * s + 5);
  }
  table.sections[10].firstLine = 200;
  for (int s = 1; s <= 9; ++s) table.noteReference(s, 201, true);
  EXPECT_TRUE(table.inside(82));
  EXPECT_FALSE(table.inside(92));
}

}  // namespace
