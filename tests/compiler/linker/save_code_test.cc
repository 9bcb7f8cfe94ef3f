/*
 * Checks how linked code is dumped as text, from the layout of the dump up to whole programs with
 * a SAVECODE statement. SaveCodeText is tried on plain bytes and WriteSaveCode on a context filled
 * in by hand; the other tests run full compiles on files held in memory. The dump counts as a
 * by-product of the compile. A name that would replace a source or program file fails the compile
 * before anything is written, while a dump that cannot be written leaves the compile successful.
 */
#include "compiler/linker/save_code.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "../context_fixture.h"
#include "../program_fixture.h"
#include "compiler/link_steps.h"
#include "platform/file_names.h"

namespace {

// Makes n consecutive byte values, so bytes(3) is 1, 2, 3 and a misplaced byte is easy to see in
// the dump.
std::string bytes(int n, int first = 1) {
  std::string out;
  for (int i = 0; i < n; ++i) out += static_cast<char>(first + i);
  return out;
}

// Mode 255 writes "data" lines of ten numbers. The tenth is followed by a line break and a new
// "data " instead of a comma, so 20 bytes end with an empty "data " line and 3 bytes with a comma.
// The smaller modes give the numbers per line, separated by tabs: with 4, the fifth number starts
// a new line. The length 2 is passed for "\xFF\x00" because the string would otherwise end at its
// zero byte.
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
  f.ctx.work.linked = bytes(3);
  f.ctx.saveCode.mode = 255;
  f.ctx.saveCode.fileName = "PROG.TXT";
  EXPECT_TRUE(WriteSaveCode(f.ctx));
  EXPECT_EQ(f.files.files.at("PROG.TXT"), "data 1,2,3,");

  // Mode 0 means no dump. That counts as success, and no file may appear.
  f.ctx.saveCode.mode = 0;
  f.ctx.saveCode.fileName = "NONE.TXT";
  EXPECT_TRUE(WriteSaveCode(f.ctx));
  EXPECT_FALSE(f.files.exists("NONE.TXT"));

  // The failure is told only by the return value. The context must stay free of errors, because
  // the compile itself has succeeded.
  f.ctx.saveCode.mode = 8;
  f.files.failWrites = "disk full";
  EXPECT_FALSE(WriteSaveCode(f.ctx));
  EXPECT_TRUE(f.ctx.ok());
}

// A dump may not replace a file the compile reads or one of the program's
// own files. The names compare without case: SAVECODE folds its name to
// capitals, the program's files are spelt in small letters.
TEST(SaveCodeTest, ADumpNeverReplacesASourceOrAProgramFile) {
  // refused is the tail of the expected message, so it also holds the note about the included file
  // where the error arises inside one. line is the editor's line from 0, which for such errors is
  // the line of the INCLUDE.
  const struct {
    const char* sourceName;
    const char* source;
    const char* refused;  // the name the message gives; "" when it compiles
    int line;
  } cases[] = {
      {"PROG.TVX", "X=1\nSAVECODE PROG.TVX", "PROG.TVX", 1},
      {"prog.tvx", "SAVECODE PROG.TVX\nX=1", "PROG.TVX", 0},
      {"PROG.TVX", "SAVECODE PROG\nX=1", "", 0},  // PROG.TXT
      {"SAVECODE.TXT", "X=1\nSAVECODE", "savecode.txt", 1},
      {"SAVECODE.TXT", "X=1\nSAVECODE 0", "", 0},
      {"PROG.TVX", "INCLUDE LIB\nSAVECODE LIB.TVX", "LIB.TVX", 1},
      // Included by LIB.TVX, and closed again before the SAVECODE.
      {"PROG.TVX", "INCLUDE LIB\nSAVECODE INNER", "INNER.TXT", 1},
      // A SAVECODE before the INCLUDE is refused at the INCLUDE.
      {"PROG.TVX", "SAVECODE LIB.TVX\nX=1\nINCLUDE LIB", "LIB.TVX", 2},
      {"PROG.TVX", "SAVECODE INNER.TXT\nINCLUDE LIB", "INNER.TXT (ve vlozenem souboru LIB.TVX)", 1},
      {"PROG.TVX", "SAVECODE 0\nINCLUDE LIB\nSAVECODE LIB", "", 0},
      {"PROG.TVX", "X=1\nINCLUDE D", "PROG.TVX (ve vlozenem souboru D.TVX)", 1},
      {"PROG.TVX", "SAVECODE TOVAK.INI\nX=1", "TOVAK.INI", 0},
      {"PROG.TVX", "SAVECODE TVX_1.TMP\nX=1", "TVX_1.TMP", 0},
      {"PROG.TVX", "SAVECODE TVR.TMP\nX=1", "TVR.TMP", 0},
      {"PROG.TVX", "SAVECODE TVX_2.TMP\nX=1", "TVX_2.TMP", 0},
      {"PROG.TVX", "SAVECODE TOVAK.L_T\nX=1", "TOVAK.L_T", 0},
      {"PROG.TVX", "SAVECODE TOVAK.LST\nX=1", "TOVAK.LST", 0},
      {"PROG.TVX", "SAVECODE TOVAK\nX=1", "", 0},  // TOVAK.TXT
      {"PROG.TVX", "SAVECODE TOVAK.TMP\nX=1", "TOVAK.TMP", 0},
      {"PROG.TVX", "SAVECODE TOVAK__.TMP\nX=1", "TOVAK__.TMP", 0},
  };
  // Each case gets the same files. LIB.TVX includes INNER.TXT, so a source that names only LIB
  // still reads INNER.TXT, and D.TVX tries to dump over the main source from inside an include.
  for (const auto& c : cases) {
    ProgramFixture fixture;
    fixture.sourceName = c.sourceName;
    fixture.files.files["LIB.TVX"] = "INCLUDE INNER.TXT\r\nY=2\r\n";
    fixture.files.files["INNER.TXT"] = "Z=3\r\n";
    fixture.files.files["D.TVX"] = "SAVECODE PROG.TVX\r\n";
    fixture.files.files["tovak.ini"] = "settings";
    fixture.compile(c.source);
    if (*c.refused == '\0') {
      EXPECT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << c.source << ": " << fixture.message();
      continue;
    }
    EXPECT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Failed) << c.source;
    EXPECT_EQ(fixture.message(), std::string("SAVECODE nesmí přepsat soubor ") + c.refused) << c.source;
    EXPECT_EQ(fixture.outcome.cursorLine, c.line) << c.source;
    // Refused before anything was written.
    EXPECT_TRUE(fixture.files.writes.empty()) << c.source;
  }
}

// A compile writes "tvx_2.tmp", and another one in the same directory
// writes it again before the first has made its dump.
class SharedDirectory : public MemoryFiles {
 public:
  std::function<void()> afterLinking;
  // Runs the hook right after the linked code is written, before the running compile can make its
  // dump. The hook is cleared before it is called, because the second compile writes "tvx_2.tmp"
  // through this same object and would otherwise start itself again without end.
  FileResult writeWorkFile(std::string_view name, std::string_view bytes) override {
    FileResult result = MemoryFiles::writeWorkFile(name, bytes);
    if (name == "tvx_2.tmp" && afterLinking) std::exchange(afterLinking, nullptr)();
    return result;
  }
};

// The first compile is interrupted once its code is in "tvx_2.tmp", and the second then overwrites
// that file. FIRST.TXT must still hold the first program's code, so the dump may not be read back
// from the shared work file.
TEST(SaveCodeTest, TwoCompilesInOneDirectoryDumpEachItsOwnCode) {
  const std::string first = "SAVECODE FIRST\nX=1";
  const std::string second = "SAVECODE SECOND\nY=2\nZ=3";
  ProgramFixture alone;
  alone.compile(first);
  alone.compile(second);
  // If both programs gave the same dump, the comparisons below could not show a mix-up.
  ASSERT_NE(alone.file("FIRST.TXT"), alone.file("SECOND.TXT"));

  SharedDirectory files;
  files.afterLinking = [&] { EXPECT_EQ(compileIn(files, "SECOND.TVX", second).kind, CompileOutcome::Kind::Success); };
  EXPECT_EQ(compileIn(files, "FIRST.TVX", first).kind, CompileOutcome::Kind::Success);
  EXPECT_EQ(files.files.at("FIRST.TXT"), alone.file("FIRST.TXT"));
  EXPECT_EQ(files.files.at("SECOND.TXT"), alone.file("SECOND.TXT"));
}

// Only writes of DUMP.TXT fail, so the linked code itself is still written. The reason for the
// failure comes back in saveCodeError beside a successful outcome.
TEST(SaveCodeTest, ADumpThatCannotBeWrittenLeavesTheCompileDone) {
  ProgramFixture fixture;
  fixture.files.failWritesOf["DUMP.TXT"] = "No space left on device";
  fixture.compile("SAVECODE DUMP\nX=1");
  EXPECT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success);
  EXPECT_EQ(fixture.outcome.saveCodeError, "DUMP.TXT: No space left on device");
  EXPECT_FALSE(fixture.file("tvx_2.tmp").empty());
}

}  // namespace
