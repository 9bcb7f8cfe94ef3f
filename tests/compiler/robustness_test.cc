// Sources built to break the compiler: every one must end in a message of
// its own or in success, with the work files closed and no include open.
#include <gtest/gtest.h>

#include <random>

#include "program_fixture.h"

namespace {

// Checks what holds for any source: the compile ends in one of these three kinds, a failure
// carries a message, both work files are closed and the include depth is back at 0. `what` only
// labels the source in the test output.
void expectCleanEnd(ProgramFixture& fixture, const std::string& what) {
  const CompileOutcome::Kind kind = fixture.outcome.kind;
  EXPECT_TRUE(kind == CompileOutcome::Kind::Success || kind == CompileOutcome::Kind::Failed ||
              kind == CompileOutcome::Kind::NoCode)
      << what;
  if (kind == CompileOutcome::Kind::Failed) {
    EXPECT_FALSE(fixture.outcome.message.empty()) << what;
  }
  // The limit counts CP852 bytes, one per character; ProgramFixture::message() would give UTF-8,
  // where an accented letter takes more than one.
  EXPECT_LE(fixture.outcome.message.size(), 70u) << what;
  EXPECT_FALSE(fixture.ctx->work.code.open) << what;
  EXPECT_FALSE(fixture.ctx->work.listing.open) << what;
  EXPECT_EQ(fixture.ctx->lines.deepestInclude(), 0) << what;
}

// A source of `lines` lines of `length` characters drawn from `alphabet`.
std::string randomSource(std::mt19937& random, std::string_view alphabet, int lines, int length) {
  std::string source;
  // Both ends of the range are inclusive, hence the - 1. An empty alphabet would wrap it to the
  // largest size_t and index past the end, so callers must pass at least one character.
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  for (int line = 0; line < lines; ++line) {
    for (int k = 0; k < length; ++k) source += alphabet[pick(random)];
    source += '\n';
  }
  return source;
}

TEST(RobustnessTest, RandomBytesEndInAMessage) {
  std::mt19937 random(20261222);
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (int round = 0; round < 20; ++round) {
    ProgramFixture fixture;
    std::string source = randomSource(random, all, 1, 40000);
    // The bytes go straight into the directory because compile() would take them for UTF-8, put a
    // CR before each line feed and expect the text to load whole. The alphabet includes 0 and the
    // line feed, so the one long line can break anywhere.
    fixture.files.files["PROG.TVX"] = source;
    auto buffer = std::make_unique<TextBuffer>();
    // A random text may not fit whole; the compile takes what was loaded.
    (void)buffer->loadText(fixture.files, "PROG.TVX");
    fixture.outcome = compileProgram(*fixture.ctx, BufferSource<TextBuffer>(*buffer));
    expectCleanEnd(fixture, "round " + std::to_string(round));
  }
}

TEST(RobustnessTest, LinesOfOperatorsAndStatementWordsEndInAMessage) {
  std::mt19937 random(7);
  const std::string_view alphabets[] = {
      "+-*/=<>(),;:\\#@$%\"' ",
      "IF THEN GOTO X Y 1 2 = < > ( ) , # @ DATA FILL PRINT ; : \" SEC OUT( AD( LO( B(",
      "ABC012,=()#+",
  };
  for (std::string_view alphabet : alphabets) {
    for (int round = 0; round < 30; ++round) {
      ProgramFixture fixture;
      // Characters are drawn one by one, so a word list used as alphabet only sets how often its
      // letters, signs and spaces turn up.
      const std::string source = randomSource(random, alphabet, 20, 255);
      fixture.compile(source);
      expectCleanEnd(fixture, source.substr(0, 80));
    }
  }
}

TEST(RobustnessTest, EveryCapacityEndsInItsMessage) {
  std::string nested = "X=";
  for (int k = 0; k < 30; ++k) nested += "(";
  nested += "1";
  for (int k = 0; k < 30; ++k) nested += ")";
  std::string labels;
  for (int k = 0; k < 900; ++k) labels += "L" + std::to_string(k) + ":\n";
  std::string symbols;
  for (int k = 0; k < 31; ++k) symbols += "SYMBOL S" + std::to_string(k) + "=A,1\n";
  std::string sections;
  for (int k = 0; k < 25; ++k) sections += "BEGIN\nNOP\nEND\n";
  std::string stepping;
  for (int k = 0; k < 60; ++k) stepping += "!\nNOP\n";
  std::string blocks;
  // Nine starts, 1000 to 9000, lie far apart, so the block limit of eight is met rather than an
  // overlap.
  for (int k = 0; k < 9; ++k) blocks += "ORG " + std::to_string(1000 * (k + 1)) + "\nNOP\n";
  const struct {
    std::string source;
    const char* message;
  } cases[] = {
      {nested, "příliš dlouhý tvar"},
      {labels, "mávěští vyčerpána"},
      {symbols, "plný zásobník textů"},
      {sections, "useky BEGIN..END vyčerpány"},
      {stepping, "krokovat lze max.50 řádků"},
      {blocks, "povoleno max. 8 bloků"},
      {"FILL 65535,\"ABCDEFGHIJ\"", "zápis mimo eeprom"},
      {"DISPL \"" + std::string(240, 'A') + "\"\nDISPL \"" + std::string(240, 'B') + "\"", ""},
  };
  for (const auto& c : cases) {
    // A fresh fixture per case keeps the tables filled by one source from counting towards the
    // limit of the next.
    ProgramFixture fixture;
    fixture.compile(c.source);
    expectCleanEnd(fixture, c.source.substr(0, 40));
    EXPECT_EQ(fixture.message(), c.message) << c.source.substr(0, 40);
  }
}

}  // namespace
