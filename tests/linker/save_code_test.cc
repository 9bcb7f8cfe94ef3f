/*
 * Checks the text form of linked code twice: as a plain conversion, and through a context whose
 * fixture files supply the code and take the result.
 */
#include "linker/save_code.h"

#include <gtest/gtest.h>

#include "../expr/context_fixture.h"

namespace {

// Gives n consecutive byte values, so bytes(3) holds 1, 2 and 3, not the digits.
std::string bytes(int n, int first = 1) {
  std::string out;
  for (int i = 0; i < n; ++i) out += static_cast<char>(first + i);
  return out;
}

TEST(SaveCodeTest, DumpTexts) {
  struct Case {
    std::string code;
    unsigned mode;
    std::string text;
  };
  const Case cases[] = {
      {bytes(3), 255, "data 1,2,3,"},
      {bytes(20), 255, "data 1,2,3,4,5,6,7,8,9,10\r\ndata 11,12,13,14,15,16,17,18,19,20\r\ndata "},
      {std::string("\x0A\x14\x1E\x28\x32"), 4, "10\t20\t30\t40\r\n50\t"},
      {std::string("\xFF\x00", 2), 1, "255\r\n0\r\n"},
      {"", 255, "data "},
  };
  for (const Case& c : cases) EXPECT_EQ(SaveCodeText(c.code, c.mode), c.text) << c.mode;
}

TEST(SaveCodeTest, WritesTheLinkedCodeToTheChosenFile) {
  ContextFixture f;
  f.files.files["tvx_2.tmp"] = bytes(3);
  f.ctx.saveCode.mode = 255;
  f.ctx.saveCode.fileName = "PROG.TXT";
  EXPECT_TRUE(WriteSaveCode(f.ctx));
  EXPECT_EQ(f.files.files.at("PROG.TXT"), "data 1,2,3,");

  // Mode 0 counts as success although no file is made.
  f.ctx.saveCode.mode = 0;
  f.ctx.saveCode.fileName = "NONE.TXT";
  EXPECT_TRUE(WriteSaveCode(f.ctx));
  EXPECT_FALSE(f.files.exists("NONE.TXT"));

  // A failed write shows only in the return value; the context itself stays ok.
  f.ctx.saveCode.mode = 8;
  f.files.failWrites = "disk full";
  EXPECT_FALSE(WriteSaveCode(f.ctx));
  EXPECT_TRUE(f.ctx.ok());
}

}  // namespace
