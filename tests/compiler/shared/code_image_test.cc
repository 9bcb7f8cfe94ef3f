/*
 * Drives the code image directly, without compiling a source: the tests emit bytes, open blocks
 * and move the run address, then read the counters, the block table and the code file. Each
 * emitted byte advances both the location counter, which says where it is stored, and the run
 * address, which gives labels their value. Bytes pass through a small window that can still be
 * patched before they reach the file. Trace marks and held-back bytes change where later bytes
 * land, so the addresses recorded for forward references are checked along with them.
 */
#include <gtest/gtest.h>

#include "../context_fixture.h"
#include "compiler/expr/constants.h"
#include "compiler/expr/operand_encoder.h"
#include "compiler/names/names.h"
#include "compiler/shared/emitter.h"
#include "platform/cp852.h"

namespace {

using Bytes = std::vector<int>;

class CodeImageTest : public ::testing::Test {
 protected:
  ContextFixture f;
  // Both references point into `f`, which therefore has to be declared before them.
  CompileContext& ctx = f.ctx;
  CodeImage& code = f.ctx.code;

  // The tests that emit past a limit read the failure from the context.
  void emit(int n, int value = 7) {
    for (int i = 0; i < n; ++i) (void)EmitCode(ctx, static_cast<std::uint8_t>(value));
  }
};

// Entries are numbered from 1 and `end` is one past the last byte. Without an ORG the code is kept
// in entry 1 while `count` stays 0.
TEST_F(CodeImageTest, CodeWithoutOrgIsOneBlockFromZero) {
  emit(10);
  EXPECT_EQ(code.blocks.count, 0);
  EXPECT_EQ(code.blocks.entries[1].start, 0);
  EXPECT_EQ(code.blocks.entries[1].end, 10);
  EXPECT_EQ(code.LocationCounter, 10);
  EXPECT_EQ(code.RunAddress, 10);
}

TEST_F(CodeImageTest, OrgBeforeAnyCodeOpensBlockOneThere) {
  ASSERT_TRUE(StartBlock(ctx, 100, kWord)) << f.error();
  emit(3);
  EXPECT_EQ(code.blocks.count, 1);
  EXPECT_EQ(code.blocks.entries[1].start, 100);
  EXPECT_EQ(code.blocks.entries[1].end, 103);
  EXPECT_EQ(code.blocks.entries[2].end, 0);
}

// The code in front of the first ORG becomes a counted block only now, so a single StartBlock
// takes `count` from 0 to 2.
TEST_F(CodeImageTest, OrgAfterCodeClosesTheCodeSoFarAsBlockOne) {
  emit(10, 1);
  ASSERT_TRUE(StartBlock(ctx, 100, kByte)) << f.error();
  emit(2, 2);
  ASSERT_TRUE(ctx.ok());
  EXPECT_EQ(code.blocks.count, 2);
  EXPECT_EQ(code.blocks.entries[1].start, 0);
  EXPECT_EQ(code.blocks.entries[1].end, 10);
  EXPECT_EQ(code.blocks.entries[2].start, 100);
  EXPECT_EQ(code.blocks.entries[2].end, 102);
  // The code file holds the blocks back to back, without gaps.
  FlushCode(ctx);
  EXPECT_EQ(f.bytes(), (Bytes{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2}));
}

// Block 1 covers 40 to 59. Opening a block at 50 is accepted; the error comes with the first byte
// stored there.
TEST_F(CodeImageTest, ByteInsideAnEarlierBlockIsAnOverlap) {
  ASSERT_TRUE(StartBlock(ctx, 40, kByte)) << f.error();
  emit(20);
  ASSERT_TRUE(StartBlock(ctx, 50, kByte)) << f.error();
  ASSERT_TRUE(ctx.ok());
  emit(1);
  EXPECT_EQ(f.error(), "překrytí bloku"_cp852);
}

// The same addresses as in the overlap test pass when the context is made for the pre-pass, which
// also leaves the code file empty.
TEST_F(CodeImageTest, OverlapsAreNotCheckedInThePrePass) {
  ContextFixture pre(true);
  ASSERT_TRUE(StartBlock(pre.ctx, 40, kByte)) << pre.error();
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(EmitCode(pre.ctx, 0)) << pre.error();
  ASSERT_TRUE(StartBlock(pre.ctx, 50, kByte)) << pre.error();
  EXPECT_TRUE(EmitCode(pre.ctx, 0)) << pre.error();
  EXPECT_TRUE(pre.ctx.ok());
  EXPECT_TRUE(pre.ctx.work.code.bytes.empty());
}

TEST_F(CodeImageTest, BlockDirectiveFailures) {
  struct Case {
    const char* name;
    std::uint16_t address;
    std::uint16_t kind;
    std::string_view error;
  };
  const Case cases[] = {
      {"org above the eeprom", 65531, kWord, "zápis mimo rozsah eeprom"_cp852},
      {"org without a constant", 5, kUnknownName, "chybndá adresa začástku bloku"_cp852},
      {"org with a missing address", 0, kMissing, "chybndá adresa začástku bloku"_cp852},
  };
  for (const Case& c : cases) {
    // A new context per case, so that the error read belongs to this call and not to an earlier
    // one.
    ContextFixture fresh;
    EXPECT_FALSE(StartBlock(fresh.ctx, c.address, c.kind)) << c.name;
    EXPECT_EQ(fresh.error(), c.error) << c.name;
  }
  ContextFixture tempadr;
  EXPECT_FALSE(SetRunAddress(tempadr.ctx, 65531, kWord));
  EXPECT_EQ(tempadr.error(), "zápis mimo rozsah eeprom"_cp852);
  ContextFixture badTempadr;
  EXPECT_FALSE(SetRunAddress(badTempadr.ctx, 10, kMalformed));
  EXPECT_EQ(badTempadr.error(), "chybná adresa příštího umístění"_cp852);
}

// Blocks opened without any code between them still use up entries: eight empty ones fill the
// table, and the refused ninth leaves `count` at 8.
TEST_F(CodeImageTest, NinthBlockIsRefused) {
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(StartBlock(ctx, static_cast<std::uint16_t>(1000 * i), kWord)) << f.error();
  ASSERT_TRUE(ctx.ok());
  EXPECT_FALSE(StartBlock(ctx, 9000, kWord));
  EXPECT_EQ(f.error(), "povoleno max. 8 bloků"_cp852);
  EXPECT_EQ(code.blocks.count, 8);
}

// 65529 is the last address that takes a byte. The second byte would go to 65530; it is refused
// and the location counter stays there.
TEST_F(CodeImageTest, NoByteIsStoredAtOrPastTheEepromLimit) {
  ASSERT_TRUE(StartBlock(ctx, 65529, kWord)) << f.error();
  emit(1);
  ASSERT_TRUE(ctx.ok());
  emit(1);
  EXPECT_EQ(f.error(), "zápis mimo eeprom"_cp852);
  EXPECT_EQ(code.LocationCounter, 65530);
}

// After four bytes the run address jumps to 5000 while storage goes on at 4. HERE takes the run
// address, and the two bytes behind it move the counters to 6 and 5002.
TEST_F(CodeImageTest, TempadrMovesOnlyTheRunAddress) {
  emit(4);
  ASSERT_TRUE(SetRunAddress(ctx, 5000, kWord)) << f.error();
  ASSERT_TRUE(DefineLabel(ctx, "HERE")) << f.error();
  emit(2);
  EXPECT_EQ(ctx.names.names.entries[7].value, 5000);
  EXPECT_EQ(code.LocationCounter, 6);
  EXPECT_EQ(code.RunAddress, 5002);
  EXPECT_EQ(code.blocks.entries[1].end, 6);
}

TEST_F(CodeImageTest, OffmoveClearsTheSendFlagOfTheCurrentBlockOnly) {
  emit(2);
  ASSERT_TRUE(StartBlock(ctx, 100, kByte)) << f.error();
  code.clearSendFlag();
  EXPECT_EQ(code.blocks.entries[1].send, 1);
  EXPECT_EQ(code.blocks.entries[2].send, 0);
}

TEST_F(CodeImageTest, WindowStreamsToTheCodeFileAndKeepsTheLastBytesPatchable) {
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(EmitCode(ctx, static_cast<std::uint8_t>(i))) << f.error();
    // At least the last six bytes, or all of them while there are fewer, must stay in the window
    // so that later steps can still patch them.
    ASSERT_GE(code.windowFill(), std::min(i + 1, 6));
    ASSERT_LE(code.windowFill(), 31);
  }
  code.replaceLastByte(99);
  // lastByte counts back from the end: the last byte is now 99, and the one before it still 198.
  EXPECT_EQ(code.lastByte(2), 198);
  Bytes expected;
  for (int i = 0; i < 199; ++i) expected.push_back(i);
  expected.push_back(99);
  FlushCode(ctx);
  EXPECT_EQ(f.bytes(), expected);
}

TEST_F(CodeImageTest, ListingCodesFollowReplacedAndInsertedBytes) {
  f.statement("SENDV 1,2,X");
  ASSERT_TRUE(EmitCode(ctx, 200)) << f.error();
  ASSERT_TRUE(EmitCode(ctx, 232)) << f.error();
  // The insertion shifts 232 back by one and counts as an emitted byte, while a replacement does
  // not: two emits and one insert make 3 in both counters.
  ASSERT_TRUE(InsertBeforeLastByte(ctx, 49)) << f.error();
  EXPECT_EQ(code.ListingCodes, " 200 49 232");
  code.replaceLastByte(7);
  EXPECT_EQ(code.ListingCodes, " 200 49 7");
  EXPECT_EQ(code.LocationCounter, 3);
  EXPECT_EQ(code.RunAddress, 3);
}

// A DATA line gets no mark and leaves the request pending, so the mark goes to the next line, in
// front of its first byte. DATA's byte is at 0, so the mark is at 1; the recorded line is
// EditorLine less one, 5 giving 4.
TEST_F(CodeImageTest, TraceMarkGoesBeforeTheFirstLineThatMayBeStepped) {
  code.trace.linesToMark = 1;
  ctx.driver.EditorLine = 4;
  code.trace.lineStart = true;
  f.statement("DATA 1");
  ASSERT_TRUE(EmitCode(ctx, 1)) << f.error();
  EXPECT_EQ(code.trace.count, 0);
  ctx.driver.EditorLine = 5;
  code.trace.lineStart = true;
  f.statement("X=1");
  ASSERT_TRUE(EmitCode(ctx, 48)) << f.error();
  ASSERT_TRUE(EmitCode(ctx, 1)) << f.error();
  EXPECT_EQ(code.trace.count, 1);
  EXPECT_EQ(code.trace.entries[1].address, 1);
  EXPECT_EQ(code.trace.entries[1].line, 4);
  EXPECT_EQ(code.trace.linesToMark, 0);
  EXPECT_EQ(f.bytes(), (Bytes{1, kTraceMark, 48, 1}));
}

TEST_F(CodeImageTest, ReferenceThatStartsASteppedLineNamesItsPlaceholder) {
  code.trace.linesToMark = 1;
  code.trace.lineStart = true;
  f.statement("@LATER");
  // The mark takes address 0 and pushes the two placeholder bytes to 1 and 2, so the record must
  // name 1, not the address at which the call began.
  ASSERT_TRUE(EmitForwardRef(ctx, "LATER")) << f.error();
  EXPECT_EQ(f.bytes(), (Bytes{kTraceMark, 0, 0}));
  EXPECT_TRUE(f.references().starts_with("LATER,1,1,3,")) << f.references();
}

TEST_F(CodeImageTest, MoreThanFiftyMarksAreRefused) {
  f.statement("X=1");
  for (int line = 0; line < 50; ++line) {
    // A mark uses up the request, so both fields are set again for each line.
    code.trace.linesToMark = 1;
    code.trace.lineStart = true;
    ASSERT_TRUE(EmitCode(ctx, 0)) << f.error();
  }
  ASSERT_TRUE(ctx.ok());
  code.trace.linesToMark = 1;
  code.trace.lineStart = true;
  EXPECT_FALSE(EmitCode(ctx, 0));
  EXPECT_EQ(f.error(), "krokovat lze max.50 řádků"_cp852);
  EXPECT_EQ(code.trace.count, 50);
}

TEST_F(CodeImageTest, DeferredBytesComeOutBehindTheirCount) {
  ASSERT_TRUE(EmitCode(ctx, 9)) << f.error();
  // A `count` of 1 opens the deferral with nothing held yet. Held bytes leave the location counter
  // alone; EmitDeferred then writes 5, the number of held bytes and the bytes themselves.
  code.defer.count = 1;
  ASSERT_TRUE(EmitCode(ctx, 65)) << f.error();
  ASSERT_TRUE(EmitCode(ctx, 66)) << f.error();
  EXPECT_EQ(code.LocationCounter, 1);
  ASSERT_TRUE(EmitDeferred(ctx)) << f.error();
  EXPECT_FALSE(code.defer.open());
  EXPECT_EQ(f.bytes(), (Bytes{9, 5, 2, 65, 66}));
}

TEST_F(CodeImageTest, ReferenceInHeldBackBytesNamesTheirFinalAddress) {
  f.statement("DISPL 1,LATER");
  ASSERT_TRUE(EmitCode(ctx, 9)) << f.error();
  code.defer.count = 1;
  ASSERT_TRUE(EmitCode(ctx, 1)) << f.error();
  ASSERT_TRUE(EmitForwardRef(ctx, "LATER")) << f.error();
  EXPECT_TRUE(ctx.work.references.empty());
  // The record is made only when the held bytes are written, and it takes the listing line current
  // at that moment, 6, not the one on which the reference was met.
  ctx.work.nextListingLine = 6;
  f.statement("X=1");
  ASSERT_TRUE(EmitDeferred(ctx)) << f.error();
  // 9 at 0, then 5, 3, 1 and the placeholder at address 4.
  EXPECT_EQ(f.bytes(), (Bytes{9, 5, 3, 1, 0, 0}));
  EXPECT_TRUE(f.references().starts_with("LATER,4,6,"));
}

// The number of held bytes goes out as a single byte, so 255 is the most it can state. Once the
// 256th is refused, EmitDeferred fails as well.
TEST_F(CodeImageTest, DeferralHoldsAtMost255Bytes) {
  code.defer.count = 1;
  for (int i = 0; i < 255; ++i) ASSERT_TRUE(EmitCode(ctx, 1)) << f.error();
  ASSERT_TRUE(ctx.ok());
  EXPECT_FALSE(EmitCode(ctx, 1));
  EXPECT_FALSE(ctx.ok());
  EXPECT_FALSE(EmitDeferred(ctx));
}

}  // namespace
