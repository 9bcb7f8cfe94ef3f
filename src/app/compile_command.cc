/*
 * Compiles one file without the editor's screen and turns the outcome into text and an exit code.
 * The file is loaded into a text buffer, compiled from there, and the compiled program is kept in
 * the object. The block table goes to one stream and messages to the other; code 2 stands for a
 * file that could not be read, 1 for the other failures.
 */
#include "app/compile_command.h"

#include <cassert>
#include <iostream>
#include <memory>
#include <string>

#include "app/error_output.h"
#include "compiler/compile_context.h"
#include "compiler/compile_driver.h"
#include "compiler/names/instruction_table.h"
#include "editor/compile_command.h"
#include "editor/text_buffer.h"
#include "platform/clock.h"
#include "platform/cp852.h"
#include "platform/disk_files.h"
#include "platform/files.h"

namespace {

// The block table as the result window shows it.
void printResult(const BlockTable& blocks, std::ostream& out) {
  for (const ShortStr& line : compileResultLines(blocks)) out << cp852::toUtf8(line) << '\n';
}

}  // namespace

CommandLineCompile::CommandLineCompile(Files& files, Clock& clock)
    : files_(files), context_(std::make_unique<CompileContext>(table_, files, clock, quiet_)) {}

int CommandLineCompile::run(const CommandLineFile& file, std::ostream& out, std::ostream& err) {
  auto buffer = std::make_unique<TextBuffer>();
  const LoadResult loaded = buffer->loadText(files_, file.name);
  // A missing file passes checkCommandLineFile for the editor's sake, but there is nothing to
  // compile in it, so it stops here.
  if (loaded.readStatus != ReadResult::Status::kRead) {
    printError(err, "tovak: " + cannotReadMessage(file, loaded.readError));
    return 2;
  }
  if (!loaded) {
    // Lines are counted from 0 inside and from 1 in messages: firstLostLine 11 is shown as 12.
    printError(err, file.shown + ':' + std::to_string(loaded.firstLostLine + 1) + ": " + cp852::toUtf8(loaded.message));
    return 1;
  }
  const CompileOutcome outcome = compileProgram(*context_, BufferSource<TextBuffer>(*buffer, file.name));
  // Taken before the outcome is looked at, so program_ is replaced after a failed compile too.
  program_ = compiledProgram(*context_);
  switch (outcome.kind) {
    case CompileOutcome::Kind::Success:
      printResult(program_.blocks, out);
      // The table is already printed when the code dump fails, so output on the first stream does
      // not by itself mean code 0.
      if (outcome.saveCodeError.empty()) return 0;
      printError(err, "tovak: code dump not written: " + outcome.saveCodeError);
      return 1;
    case CompileOutcome::Kind::NoCode:
      printError(err, file.shown + ": " + cp852::toUtf8(outcome.message));
      return 1;
    case CompileOutcome::Kind::Failed:
      printError(err, file.shown + ':' + std::to_string(outcome.cursorLine + 1) + ':' +
                          std::to_string(outcome.cursorColumn + 1) + ": " + cp852::toUtf8(outcome.message));
      return 1;
    case CompileOutcome::Kind::Stopped:
      break;
  }
  assert(false && "the quiet observer never reports Esc");
  // Without assertions this return still gives the caller a failure code.
  return 1;
}

int runCompileCommand(const CommandLineFile& file, Files& files, Clock& clock, std::ostream& out, std::ostream& err) {
  return CommandLineCompile(files, clock).run(file, out, err);
}

int runCompileCommand(const CommandLineFile& file) {
  DiskFiles files;
  SystemClock clock;
  return runCompileCommand(file, files, clock, std::cout, std::cerr);
}
