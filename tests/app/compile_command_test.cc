// tovak --compile FILE: the result table, the error line, the exit codes.
#include "app/compile_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/cp852.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/memory_files.h"

namespace {

struct CommandRun {
  int code = 0;
  std::string out;
  std::string err;
};

CommandRun compileFile(MemoryFiles& files, const std::string& name) {
  FakeClock clock;
  std::ostringstream out;
  std::ostringstream err;
  CommandRun run;
  run.code = runCompileCommand(name, files, clock, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

TEST(CompileCommandTest, ASuccessPrintsTheBlockTable) {
  MemoryFiles files;
  files.files["PROG.TVX"] = "X=1\r\nORG 1000\r\nOFFMOVE\r\nNOP\r\n";
  const CommandRun run = compileFile(files, "PROG.TVX");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out,
            "     ZKOMPILOVÁNO\n"
            " ADRESA  BYTŮ  ODESLAT\n"
            "  0      121     Ano\n"
            "  1000   1        NE\n");
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(files.files.count("tvx_2.tmp"));
  EXPECT_TRUE(files.files.count("tovak.lst"));
  for (const MemoryFiles::Write& write : files.writes) EXPECT_NE(write.name, "PROG.TVX");
}

TEST(CompileCommandTest, AnErrorNamesFileLineAndColumn) {
  MemoryFiles files;
  files.files["PROG.TVX"] = "X=1\r\nY=1\r\nZ=1:GOTO\r\n";
  const CommandRun run = compileFile(files, "PROG.TVX");
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "PROG.TVX:3:8: schází adresa\n");
}

TEST(CompileCommandTest, ASourceWithoutCodePrintsNothing) {
  MemoryFiles files;
  files.files["PROG.TVX"] = "DATA \"\"\r\n";
  const CommandRun run = compileFile(files, "PROG.TVX");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "");
}

TEST(CompileCommandTest, AFileThatDoesNotLoadWholeIsNotCompiled) {
  MemoryFiles files;
  files.files["PROG.TVX"] = "X=1\r\n" + std::string(300, 'A') + "\r\n";
  const CommandRun run = compileFile(files, "PROG.TVX");
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "SOUBOR NENÍ ZOBRAZEN CELÝ\n");
  EXPECT_FALSE(files.files.count("tvx_2.tmp"));
}

TEST(CompileCommandTest, AMissingFileIsAUsageError) {
  MemoryFiles files;
  const CommandRun run = compileFile(files, "NONE.TVX");
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("NONE.TVX"), std::string::npos);
}

}  // namespace
