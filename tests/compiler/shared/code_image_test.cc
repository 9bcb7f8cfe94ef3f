#include "compiler/shared/emitter.h"

#include <gtest/gtest.h>

#include "../context_fixture.h"
#include "compiler/expr/constants.h"
#include "compiler/expr/operand_encoder.h"
#include "compiler/names/names.h"
#include "platform/cp852.h"

namespace {

using Bytes = std::vector<int>;

class CodeImageTest : public ::testing::Test {
 protected:
  ContextFixture f;
  CompileContext& ctx = f.ctx;
  CodeImage& code = f.ctx.code;

  void emit(int n, int value = 7) {
    for (int i = 0; i < n; ++i) EmitCode(ctx, static_cast<std::uint8_t>(value));
  }
};

TEST_F(CodeImageTest, CodeWithoutOrgIsOneBlockFromZero) {
  emit(10);
  EXPECT_EQ(code.blocks.count, 0);
  EXPECT_EQ(code.blocks.entries[1].start, 0);
  EXPECT_EQ(code.blocks.entries[1].end, 10);
  EXPECT_EQ(code.LocationCounter, 10);
  EXPECT_EQ(code.RunAddress, 10);
}

TEST_F(CodeImageTest, OrgBeforeAnyCodeOpensBlockOneThere) {
  StartBlock(ctx, 100, kWord);
  emit(3);
  EXPECT_EQ(code.blocks.count, 1);
  EXPECT_EQ(code.blocks.entries[1].start, 100);
  EXPECT_EQ(code.blocks.entries[1].end, 103);
  EXPECT_EQ(code.blocks.entries[2].end, 0);
}

TEST_F(CodeImageTest, OrgAfterCodeClosesTheCodeSoFarAsBlockOne) {
  emit(10, 1);
  StartBlock(ctx, 100, kByte);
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

TEST_F(CodeImageTest, ByteInsideAnEarlierBlockIsAnOverlap) {
  StartBlock(ctx, 40, kByte);
  emit(20);
  StartBlock(ctx, 50, kByte);
  ASSERT_TRUE(ctx.ok());
  emit(1);
  EXPECT_EQ(f.error(), "překrytí bloku"_cp852);
}

TEST_F(CodeImageTest, OverlapsAreNotCheckedInThePrePass) {
  ContextFixture pre(true);
  StartBlock(pre.ctx, 40, kByte);
  for (int i = 0; i < 20; ++i) EmitCode(pre.ctx, 0);
  StartBlock(pre.ctx, 50, kByte);
  EmitCode(pre.ctx, 0);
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
    ContextFixture fresh;
    StartBlock(fresh.ctx, c.address, c.kind);
    EXPECT_EQ(fresh.error(), c.error) << c.name;
  }
  ContextFixture tempadr;
  SetRunAddress(tempadr.ctx, 65531, kWord);
  EXPECT_EQ(tempadr.error(), "zápis mimo rozsah eeprom"_cp852);
  ContextFixture badTempadr;
  SetRunAddress(badTempadr.ctx, 10, kMalformed);
  EXPECT_EQ(badTempadr.error(), "chybná adresa příštího umístění"_cp852);
}

TEST_F(CodeImageTest, NinthBlockIsRefused) {
  for (int i = 0; i < 8; ++i) StartBlock(ctx, static_cast<std::uint16_t>(1000 * i), kWord);
  ASSERT_TRUE(ctx.ok());
  StartBlock(ctx, 9000, kWord);
  EXPECT_EQ(f.error(), "povoleno max. 8 bloků"_cp852);
  EXPECT_EQ(code.blocks.count, 8);
}

TEST_F(CodeImageTest, NoByteIsStoredAtOrPastTheEepromLimit) {
  StartBlock(ctx, 65529, kWord);
  emit(1);
  ASSERT_TRUE(ctx.ok());
  emit(1);
  EXPECT_EQ(f.error(), "zápis mimo eeprom"_cp852);
  EXPECT_EQ(code.LocationCounter, 65530);
}

TEST_F(CodeImageTest, TempadrMovesOnlyTheRunAddress) {
  emit(4);
  SetRunAddress(ctx, 5000, kWord);
  DefineLabel(ctx, "HERE");
  emit(2);
  EXPECT_EQ(ctx.names.names.entries[7].value, 5000);
  EXPECT_EQ(code.LocationCounter, 6);
  EXPECT_EQ(code.RunAddress, 5002);
  EXPECT_EQ(code.blocks.entries[1].end, 6);
}

TEST_F(CodeImageTest, OffmoveClearsTheSendFlagOfTheCurrentBlockOnly) {
  emit(2);
  StartBlock(ctx, 100, kByte);
  code.clearSendFlag();
  EXPECT_EQ(code.blocks.entries[1].send, 1);
  EXPECT_EQ(code.blocks.entries[2].send, 0);
}

TEST_F(CodeImageTest, WindowStreamsToTheCodeFileAndKeepsTheLastBytesPatchable) {
  for (int i = 0; i < 200; ++i) {
    EmitCode(ctx, static_cast<std::uint8_t>(i));
    ASSERT_GE(code.windowFill(), std::min(i + 1, 6));
    ASSERT_LE(code.windowFill(), 31);
  }
  code.replaceLastByte(99);
  EXPECT_EQ(code.lastByte(2), 198);
  Bytes expected;
  for (int i = 0; i < 199; ++i) expected.push_back(i);
  expected.push_back(99);
  FlushCode(ctx);
  EXPECT_EQ(f.bytes(), expected);
}

TEST_F(CodeImageTest, ListingCodesFollowReplacedAndInsertedBytes) {
  f.statement("SENDV 1,2,X");
  EmitCode(ctx, 200);
  EmitCode(ctx, 232);
  InsertBeforeLastByte(ctx, 49);
  EXPECT_EQ(code.ListingCodes, " 200 49 232");
  code.replaceLastByte(7);
  EXPECT_EQ(code.ListingCodes, " 200 49 7");
  EXPECT_EQ(code.LocationCounter, 3);
  EXPECT_EQ(code.RunAddress, 3);
}

TEST_F(CodeImageTest, TraceMarkGoesBeforeTheFirstLineThatMayBeStepped) {
  code.trace.linesToMark = 1;
  ctx.driver.EditorLine = 4;
  code.trace.lineStart = true;
  f.statement("DATA 1");
  EmitCode(ctx, 1);
  EXPECT_EQ(code.trace.count, 0);
  ctx.driver.EditorLine = 5;
  code.trace.lineStart = true;
  f.statement("X=1");
  EmitCode(ctx, 48);
  EmitCode(ctx, 1);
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
  EmitForwardRef(ctx, "LATER");
  EXPECT_EQ(f.bytes(), (Bytes{kTraceMark, 0, 0}));
  EXPECT_TRUE(f.references().starts_with("LATER,1,1,3,")) << f.references();
}

TEST_F(CodeImageTest, MoreThanFiftyMarksAreRefused) {
  f.statement("X=1");
  for (int line = 0; line < 50; ++line) {
    code.trace.linesToMark = 1;
    code.trace.lineStart = true;
    EmitCode(ctx, 0);
  }
  ASSERT_TRUE(ctx.ok());
  code.trace.linesToMark = 1;
  code.trace.lineStart = true;
  EmitCode(ctx, 0);
  EXPECT_EQ(f.error(), "krokovat lze max.50 řádků"_cp852);
  EXPECT_EQ(code.trace.count, 50);
}

TEST_F(CodeImageTest, DeferredBytesComeOutBehindTheirCount) {
  EmitCode(ctx, 9);
  code.defer.count = 1;
  EmitCode(ctx, 65);
  EmitCode(ctx, 66);
  EXPECT_EQ(code.LocationCounter, 1);
  EmitDeferred(ctx);
  EXPECT_FALSE(code.defer.open());
  EXPECT_EQ(f.bytes(), (Bytes{9, 5, 2, 65, 66}));
}

TEST_F(CodeImageTest, ReferenceInHeldBackBytesNamesTheirFinalAddress) {
  f.statement("DISPL 1,LATER");
  EmitCode(ctx, 9);
  code.defer.count = 1;
  EmitCode(ctx, 1);
  EmitForwardRef(ctx, "LATER");
  EXPECT_TRUE(ctx.work.references.empty());
  ctx.work.nextListingLine = 6;
  f.statement("X=1");
  EmitDeferred(ctx);
  // 9 at 0, then 5, 3, 1 and the placeholder at address 4.
  EXPECT_EQ(f.bytes(), (Bytes{9, 5, 3, 1, 0, 0}));
  EXPECT_TRUE(f.references().starts_with("LATER,4,6,"));
}

TEST_F(CodeImageTest, DeferralHoldsAtMost255Bytes) {
  code.defer.count = 1;
  for (int i = 0; i < 255; ++i) EmitCode(ctx, 1);
  ASSERT_TRUE(ctx.ok());
  EmitCode(ctx, 1);
  EXPECT_FALSE(ctx.ok());
  EmitDeferred(ctx);
}

}  // namespace
