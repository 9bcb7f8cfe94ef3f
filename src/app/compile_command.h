// The headless compile: `tovak --compile FILE`.
//
// Loads FILE from the current directory as the editor loads a file and
// compiles it through the same driver as F9, without a screen and without a
// module: the work files, "tvx_2.tmp", "tovak.lst" and any SAVECODE file are
// left in the directory as after F9, and FILE is never written back. The
// result table goes to `out`, messages to `err`, both as UTF-8; messages name
// FILE as the user typed it. Nobody can press Esc, so the compile never stops
// halfway.
//
// Exit codes: 0 compiled; 1 the source did not load whole
// ("FILE:LINE: SOUBOR NENÍ ZOBRAZEN CELÝ"), did not compile
// ("FILE:LINE:COLUMN: MESSAGE"), produced no code ("FILE: MESSAGE"), or its
// SAVECODE dump could not be written (after the block table); 2 FILE is
// missing or unreadable ("tovak: cannot read FILE: REASON").
#pragma once

#include <iosfwd>
#include <memory>

#include "app/command_line_file.h"
#include "compiler/compile_context.h"
#include "compiler/compile_driver.h"
#include "compiler/names/instruction_table.h"

class Clock;
class Files;

// One headless compile, whose program the download goes on with.
class CommandLineCompile {
 public:
  CommandLineCompile(Files& files, Clock& clock);
  // Compiles FILE, printing what --compile prints; returns its exit code.
  int run(const CommandLineFile& file, std::ostream& out, std::ostream& err);
  const CompiledProgram& program() const { return program_; }

 private:
  Files& files_;
  const InstructionTable table_;
  CompileObserver quiet_;
  std::unique_ptr<CompileContext> context_;
  CompiledProgram program_;
};

int runCompileCommand(const CommandLineFile& file, Files& files, Clock& clock, std::ostream& out, std::ostream& err);

// The same in the current directory, on the system clock, stdout and stderr.
int runCompileCommand(const CommandLineFile& file);
