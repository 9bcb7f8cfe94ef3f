// tovak --compile FILE: the result table, the error lines, the exit codes.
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

// Compiles the file that the argument `shown` names as the program spells it.
CommandRun compileFile(MemoryFiles& files, const std::string& name, const std::string& shown = "") {
  // Clock and streams are new for each call, but the files belong to the caller, who can then look
  // at what the compiler wrote.
  FakeClock clock;
  std::ostringstream out;
  std::ostringstream err;
  CommandRun run;
  // The directory is empty because these files have none. The name is what is opened, and the last
  // member is only the spelling used in messages.
  const CommandLineFile file{"", name, name, shown.empty() ? name : shown};
  run.code = runCompileCommand(file, files, clock, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

TEST(CompileCommandTest, ASuccessPrintsTheBlockTable) {
  MemoryFiles files;
  // ORG 1000 starts a second block that holds the one byte of NOP. That block, with OFFMOVE in it,
  // gets NE in the last column, the first one Ano.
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
  // The compiler may write its work files but never the source.
  for (const MemoryFiles::Write& write : files.writes) EXPECT_NE(write.name, "PROG.TVX");
}

TEST(CompileCommandTest, AnErrorNamesFileLineAndColumn) {
  MemoryFiles files;
  // Lines and columns count from 1. In the third line GOTO takes columns 5 to 8, and the missing
  // address is reported at its last letter.
  files.files["PROG.TVX"] = "X=1\r\nY=1\r\nZ=1:GOTO\r\n";
  const CommandRun run = compileFile(files, "PROG.TVX");
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "PROG.TVX:3:8: schází adresa\n");
}

TEST(CompileCommandTest, MessagesNameTheFileAsTyped) {
  MemoryFiles files;
  files.files["PROG.TVX"] = "X=1\r\nZ=1:GOTO\r\n";
  const CommandRun run = compileFile(files, "PROG.TVX", "sub/prog.tvx");
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "sub/prog.tvx:2:8: schází adresa\n");
}

TEST(CompileCommandTest, ASourceWithoutCodeFails) {
  MemoryFiles files;
  // An empty DATA produces no bytes. The error belongs to no line, so only the file is named.
  files.files["PROG.TVX"] = "DATA \"\"\r\n";
  const CommandRun run = compileFile(files, "PROG.TVX");
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "");
  ASSERT_TRUE(run.err.starts_with("PROG.TVX: ")) << run.err;
  // Longer than the bare prefix and line end, so a reason does follow the colon.
  EXPECT_GT(run.err.size(), std::string("PROG.TVX: \n").size()) << run.err;
}

TEST(CompileCommandTest, AnUnwrittenCodeDumpFailsAfterTheBlockTable) {
  MemoryFiles files;
  files.files["PROG.TVX"] = "SAVECODE\r\nX=1\r\n";
  // Only the dump fails to be written. The compilation itself succeeds, so its table is printed,
  // and the failure shows in the code and on standard error.
  files.failWritesOf["savecode.txt"] = "No space left on device";
  const CommandRun run = compileFile(files, "PROG.TVX");
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(run.out.starts_with("     ZKOMPILOVÁNO\n")) << run.out;
  EXPECT_EQ(run.err, "tovak: code dump not written: savecode.txt: No space left on device\n");
}

// The line named is the first one the buffer could not take whole.
TEST(CompileCommandTest, AFileThatDoesNotLoadWholeIsNotCompiled) {
  const struct {
    const char* what;
    std::string source;
    const char* err;
  } cases[] = {
      {"a line over 255 characters", "X=1\r\n" + std::string(300, 'A') + "\r\nY=1\r\n",
       "PROG.TVX:2: SOUBOR NENÍ ZOBRAZEN CELÝ\n"},
      {"more than the buffer holds",
       [] {
         std::string text;
         for (int line = 0; line < 401; ++line) text += std::string(99, 'A') + "\r\n";
         return text;
       }(),
       "PROG.TVX:401: SOUBOR NENÍ ZOBRAZEN CELÝ\n"},
      {"text after a Ctrl+Z", "X=1\r\nY=1\r\n\x1AZ=1\r\n", "PROG.TVX:3: SOUBOR NENÍ ZOBRAZEN CELÝ\n"},
  };
  for (const auto& c : cases) {
    MemoryFiles files;
    files.files["PROG.TVX"] = c.source;
    const CommandRun run = compileFile(files, "PROG.TVX");
    EXPECT_EQ(run.code, 1) << c.what;
    EXPECT_EQ(run.err, c.err) << c.what;
    // Without the work file it is clear that compiling never began.
    EXPECT_FALSE(files.files.count("tvx_2.tmp")) << c.what;
  }
}

TEST(CompileCommandTest, AFileThatCannotBeReadNamesTheReason) {
  MemoryFiles files;
  files.files["PROG.TVX"] = "X=1\r\n";
  // This file exists but cannot be read, unlike NONE.TVX. A file that cannot be read gives code 2,
  // an error in the source 1.
  files.readErrors["PROG.TVX"] = "Permission denied";
  EXPECT_EQ(compileFile(files, "NONE.TVX", "none.tvx").err, "tovak: cannot read none.tvx: No such file or directory\n");
  const CommandRun run = compileFile(files, "PROG.TVX", "prog.tvx");
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.err, "tovak: cannot read prog.tvx: Permission denied\n");
}

// Source text in a message cannot drive the terminal.
TEST(CompileCommandTest, ControlCharactersInMessagesAreEscaped) {
  MemoryFiles files;
  files.files["PROG.TVX"] = "X=1\r\nQ\x7F\r\n";
  // The literal is split because a hex escape takes in all hex digits that follow, and the B would
  // become part of \x1F. In the message column 12 is that B, the last character of the name.
  files.files["INC.TVX"] =
      "X=1\r\nINCLUDE A\x1E\x1F"
      "B\r\n";
  EXPECT_EQ(compileFile(files, "PROG.TVX").err, "PROG.TVX:2:2: nepřípustný znak \"\\x7f\"\n");
  EXPECT_EQ(compileFile(files, "INC.TVX").err, "INC.TVX:2:12: soubor A\\x1e\\x1fB nenalezen\n");
}

}  // namespace
