/*
 * Tests the step that turns the code, references and listing of pass 1 into the final program.
 * Each test lays down statements byte by byte, with placeholders for names not yet known, defines
 * the labels at chosen addresses, and then calls link, which closes the code and runs the second
 * pass. The results are read from "tvx_2.tmp", "tovak.lst", the block table and the error state.
 * The order matters: the listing of a statement is written after its bytes, and the code is
 * flushed before it is closed.
 */
#include <gtest/gtest.h>

#include "../context_fixture.h"
#include "compiler/expr/constants.h"
#include "compiler/expr/operand_encoder.h"
#include "compiler/link_steps.h"
#include "compiler/names/instruction_form.h"
#include "compiler/shared/emitter.h"
#include "compiler/shared/listing_writer.h"
#include "platform/cp852.h"
#include "platform/text.h"

namespace {

using Bytes = std::vector<int>;

// Reports the key as pressed only once a test sets the flag, so the preparation of a context runs
// undisturbed.
class EscapeObserver : public CompileObserver {
 public:
  bool escapePressed() override { return escape; }
  bool escape = false;
};

// Builds pass-1 output statement by statement, then runs the second pass.
class SecondPassTest : public ::testing::Test {
 protected:
  // Must be declared before ctx, which refers into it, because members are initialised in the
  // order of their declaration.
  ContextFixture f;
  CompileContext& ctx = f.ctx;

  // With this flag set the output gets no trailer, so most tests can compare just the bytes they
  // emitted. The tests of the prologue clear it again.
  void SetUp() override { ctx.driver.FirstStatementIsData = true; }

  // One listed statement: its bytes, with "?NAME" for a reference.
  void statement(std::string_view text, std::initializer_list<std::string_view> items) {
    // The line number and the end column are kept as pass 1 would leave them, since errors of the
    // second pass are placed by them. The column counts from 1 and lies behind the text: "GOTO
    // NOWHERE" has 12 characters and ends at 13.
    f.statement(text);
    ctx.driver.EditorLine = static_cast<std::uint16_t>(ctx.driver.EditorLine + 1);
    ctx.lines.statementEnds[1] = static_cast<std::uint16_t>(text.size() + 1);
    // Saved before the bytes are emitted, because emitting moves RunAddress on and the listing
    // needs the address where the statement starts.
    const std::uint16_t address = ctx.code.RunAddress;
    for (std::string_view item : items) {
      const Status emitted = item.starts_with('?') ? EmitForwardRef(ctx, item.substr(1))
                                                   : EmitCode(ctx, static_cast<std::uint8_t>(textToWord(item)));
      ASSERT_TRUE(emitted) << item << ": " << f.error();
    }
    writeStatementListing(ctx, address, "", text);
  }
  void label(std::string_view name) { ASSERT_TRUE(DefineLabel(ctx, name)) << name << ": " << f.error(); }

  // As at the end of pass 1: the code file is closed, the listing is left
  // open for the second pass to write.
  void link() {
    // The flush has to precede the closing, so that the last buffered bytes reach the code file.
    // The listing is copied before the second pass, which lets tests prove that a run left it
    // unchanged.
    FlushCode(ctx);
    ctx.work.code.open = false;
    pass1Listing = ctx.work.listing.text();
    // How the pass ended is read from the context and the files.
    (void)SecondPass(ctx, 10);
  }
  // Reading through unsigned char keeps bytes above 127 positive, so 232 compares as 232. If there
  // is no output file, at() throws.
  Bytes linked() {
    Bytes out;
    for (unsigned char b : f.files.files.at("tvx_2.tmp")) out.push_back(b);
    return out;
  }
  std::string listing() { return f.files.files.count("tovak.lst") ? f.files.files.at("tovak.lst") : ""; }

  std::string pass1Listing;
};

TEST_F(SecondPassTest, WithoutReferencesTheCodeIsCopied) {
  statement("X=1", {"48", "1", "232"});
  link();
  ASSERT_TRUE(ctx.ok());
  EXPECT_EQ(linked(), (Bytes{48, 1, 232}));
  EXPECT_EQ(listing(), "\tX=1\r\n 0\t 48 1 232\r\n");
  EXPECT_EQ(ctx.code.blocks.count, 1);
}

// GOTO and its placeholder take 3 bytes and 97 NOPs bring the address to 100. The label is then
// put at 300, which is 44 + 1 * 256, so the low byte 44 comes first, in the code as well as in the
// listing.
TEST_F(SecondPassTest, ForwardReferenceIsPatchedInCodeAndListing) {
  statement("GOTO LATER", {"1", "?LATER"});
  for (int i = 0; i < 97; ++i) statement("NOP", {"0"});
  ASSERT_EQ(ctx.code.RunAddress, 100);
  ctx.code.RunAddress = 300;  // as after TEMPADR
  label("LATER");
  statement("NOP", {"0"});
  link();
  ASSERT_TRUE(ctx.ok()) << f.error();
  Bytes code = linked();
  EXPECT_EQ((Bytes{code[0], code[1], code[2]}), (Bytes{1, 44, 1}));
  EXPECT_TRUE(listing().starts_with("\tGOTO LATER\r\n 0\t 1 44 1\r\n\tNOP\r\n")) << listing();
}

// Both names are patched in a single listing line, each at its own place: A is 1000 = 232 + 3 *
// 256, and B is 20, which gives 20 0. The last 0 of the code is the NOP.
TEST_F(SecondPassTest, TwoReferencesOfOneStatementShareItsCodeLine) {
  statement("DATA A,B", {"?A", "?B"});
  ctx.code.RunAddress = 1000;
  label("A");
  ctx.code.RunAddress = 20;
  label("B");
  statement("NOP", {"0"});
  link();
  ASSERT_TRUE(ctx.ok()) << f.error();
  EXPECT_EQ(linked(), (Bytes{232, 3, 20, 0, 0}));
  EXPECT_TRUE(listing().starts_with("\tDATA A,B\r\n 0\t 232 3 20 0\r\n")) << listing();
}

TEST_F(SecondPassTest, PlaceholdersAcrossChunkEndsArePatched) {
  // Placeholders on every position around the 60-byte chunk ends.
  std::vector<std::string_view> items = {"9", "?A", "?A"};
  // The first items fill offsets 0 to 58, so the next placeholder takes 59 and 60 and is split by
  // the first chunk end. The five after it bring the length to 71.
  for (int i = 0; i < 54; ++i) items.push_back("9");
  for (int i = 0; i < 6; ++i) items.push_back("?A");
  f.statement("DATA");
  for (std::string_view item : items) {
    ASSERT_TRUE(item.starts_with('?') ? EmitForwardRef(ctx, item.substr(1)) : EmitCode(ctx, 9)) << f.error();
  }
  ASSERT_EQ(ctx.code.LocationCounter, 71);
  // Each round adds one filler byte and three placeholders, 7 bytes in all. The odd length moves
  // the placeholders of the second round to the other parity, and the total becomes 71 + 14 = 85.
  for (int odd = 0; odd < 2; ++odd) {
    ASSERT_TRUE(EmitCode(ctx, 9)) << f.error();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(EmitForwardRef(ctx, "A")) << f.error();
  }
  writeStatementListing(ctx, 0, "", "DATA");
  // Patches to the bytes 1 2, which neither the filler 9 nor an untouched placeholder 0 0 can
  // imitate. The loop below can therefore count the patched places and find any that were missed.
  ctx.code.RunAddress = 0x0201;
  label("A");
  link();
  ASSERT_TRUE(ctx.ok()) << f.error();
  Bytes code = linked();
  ASSERT_EQ(code.size(), 85u);
  int placeholders = 0;
  for (std::size_t i = 0; i + 1 < code.size(); ++i) {
    if (code[i] == 1 && code[i + 1] == 2) ++placeholders;
    EXPECT_FALSE(code[i] == 0 && code[i + 1] == 0) << "unpatched at " << i;
  }
  EXPECT_EQ(placeholders, 2 + 6 + 6);
}

// Thirty times " 100" and then " 1 2" make 124 characters, and the listing breaks after 65 of
// them. The break falls just behind the blank before the seventeenth number, so the patched bytes
// of FAR (513 = 1 + 2 * 256) stand in the second line.
TEST_F(SecondPassTest, PlaceholderInAContinuationLineIsPatched) {
  std::vector<std::string_view> items(30, "100");
  items.push_back("?FAR");
  f.statement("DATA");
  ctx.driver.EditorLine = 1;
  for (std::string_view item : items) {
    ASSERT_TRUE(item.starts_with('?') ? EmitForwardRef(ctx, item.substr(1)) : EmitCode(ctx, 100)) << f.error();
  }
  writeStatementListing(ctx, 0, "", "DATA");
  ctx.code.RunAddress = 513;
  label("FAR");
  link();
  ASSERT_TRUE(ctx.ok()) << f.error();
  std::string codes;
  for (int i = 0; i < 30; ++i) codes += " 100";
  codes += " 1 2";
  std::string expected = "\tDATA\r\n 0\t" + codes.substr(0, 65) + "\r\n\t" + codes.substr(65) + "\r\n";
  EXPECT_EQ(listing(), expected);
}

// The error belongs to the statement holding the reference, with the column behind its last
// character. The listing must stay exactly as pass 1 left it.
TEST_F(SecondPassTest, UnknownNameFailsOnItsStatement) {
  statement("X=1", {"48", "1"});
  statement("GOTO NOWHERE", {"1", "?NOWHERE"});
  link();
  EXPECT_EQ(f.error(), "NOWHERE  neznámé jméno"_cp852);
  EXPECT_EQ(ctx.driver.EditorLine, 2);
  EXPECT_EQ(ctx.errorColumn, 13);
  EXPECT_EQ(listing(), pass1Listing);
}

// The listing is written before the code file: when it cannot be written,
// the compile fails as at the end of pass 1 and keeps nothing of this pass.
TEST_F(SecondPassTest, AListingThatCannotBeWrittenFailsBeforeTheCode) {
  statement("GOTO LATER", {"1", "?LATER"});
  label("LATER");
  // Makes writes of both files fail, so an error that names tovak.lst shows that the listing was
  // tried first.
  f.files.failWrites = "disk full";
  link();
  EXPECT_EQ(f.error(), "nelze zapsat soubor tovak.lst");
  EXPECT_FALSE(f.files.exists("tvx_2.tmp"));
  EXPECT_EQ(ctx.code.blocks.entries[1].sum, 0);
}

// The trailer is 63 followed by the sum. The 63 is itself counted: 1000 + 63 = 1063 = 39 + 4 *
// 256, which gives 39 4. The two sum bytes are not counted, and the block ends at 9, behind the
// trailer, while LENBLOCK still gives 6.
TEST_F(SecondPassTest, PrologueTrailerCarriesBlockOnesSum) {
  ctx.driver.FirstStatementIsData = false;
  // 3 * 250 + 6 + 244 = 1000; LENBLOCK reads the length before the trailer.
  statement("DATA", {"250", "250", "250", "?LENBLOCK"});
  statement("DATA", {"244"});
  link();
  ASSERT_TRUE(ctx.ok()) << f.error();
  const Block& block = ctx.code.blocks.entries[1];
  EXPECT_EQ(block.sum, 1000 + 63);
  EXPECT_EQ(block.end, 6 + 3);
  EXPECT_EQ(linked(), (Bytes{250, 250, 250, 6, 0, 244, 63, 39, 4}));
}

// Only 1 + 2 are added up; the 3 and 4 at the end are left out, and no trailer is appended.
TEST_F(SecondPassTest, SourceStartingWithDataLeavesItsLastTwoBytesOutOfTheSum) {
  statement("DATA", {"1", "2", "3", "4"});
  link();
  EXPECT_EQ(ctx.code.blocks.entries[1].sum, 3);
  EXPECT_EQ(linked(), (Bytes{1, 2, 3, 4}));
}

// SUMBLOCK's own two bytes are not part of the sum it is made from: 3 * 100 plus the 200 0 of ORG
// gives 500. The value stored brings the low byte of the total to zero. Block 1 with its single 7
// must not enter the sum of block 2.
TEST_F(SecondPassTest, OrgAndSumblockPerBlock) {
  statement("DATA", {"7"});
  ASSERT_TRUE(StartBlock(ctx, 200, kByte)) << f.error();
  statement("DATA", {"100", "100", "100", "?SUMBLOCK", "?ORG"});
  link();
  ASSERT_TRUE(ctx.ok()) << f.error();
  EXPECT_EQ(ctx.code.blocks.entries[2].sum, 300 + 200);
  // 0 - 500 = 65036, low byte 12: 500 + 12 = 512.
  EXPECT_EQ(linked(), (Bytes{7, 100, 100, 100, 12, 0, 200, 0}));
  EXPECT_FALSE(f.files.exists("tvx_1.tmp"));
}

// Two blocks are started with nothing emitted in between, yet the code must be linked and its sum,
// 48 + 1 + 232 = 281, must be found in entry 2.
TEST_F(SecondPassTest, AnEmptyFirstBlockDoesNotHideTheOthers) {
  ASSERT_TRUE(StartBlock(ctx, 0, kByte)) << f.error();
  ASSERT_TRUE(StartBlock(ctx, 100, kByte)) << f.error();
  statement("X=1", {"48", "1", "232"});
  link();
  ASSERT_TRUE(ctx.ok()) << f.error();
  EXPECT_EQ(linked(), (Bytes{48, 1, 232}));
  EXPECT_EQ(ctx.code.blocks.entries[2].sum, 281);
}

TEST_F(SecondPassTest, SecondSumblockInABlockIsRefused) {
  statement("DATA", {"?SUMBLOCK"});
  statement("DATA", {"?SUMBLOCK"});
  link();
  EXPECT_EQ(f.error(), "SUMBLOCK se nesmí v bloku opakovat"_cp852);
  EXPECT_EQ(ctx.driver.EditorLine, 2);
}

// The bytes imitate a prologue of three jumps at offsets 0, 3 and 6. With a trace mark counted,
// the target of the third changes from 121 to 54. This is a change to the code alone, so the
// listing keeps what pass 1 wrote.
TEST_F(SecondPassTest, TraceMarksRedirectThePrologueJump) {
  ctx.driver.FirstStatementIsData = false;
  statement("DATA", {"1", "12", "0", "1", "118", "0", "1", "121", "0", "1"});
  ctx.code.trace.count = 1;
  link();
  Bytes code = linked();
  EXPECT_EQ((Bytes{code[6], code[7], code[8]}), (Bytes{1, 54, 0}));
  EXPECT_EQ(listing(), pass1Listing);
}

// Needs a context of its own, because the observer is fixed when the context is built. The names
// are copied and the work files opened by hand so that one reference can be encoded. The pass then
// returns failure with a single blank as its error, which tells a stop by the user from an error
// with a text.
TEST_F(SecondPassTest, EscapeStopsQuietly) {
  EscapeObserver escape;
  CompileContext stopped(f.table, f.files, f.clock, escape);
  stopped.names = ctx.names;
  stopped.work.references.open = true;
  stopped.work.code.open = true;
  std::size_t pos = 1;
  ASSERT_TRUE(EncodeOperands(stopped, "X", pos, InstructionForm("GOTO,1,a"))) << stopped.CompileError.str();
  FlushCode(stopped);
  escape.escape = true;
  EXPECT_FALSE(SecondPass(stopped));
  EXPECT_EQ(stopped.CompileError, " ");
}

}  // namespace
