#include "app/compile_command.h"

#include <iostream>
#include <memory>
#include <string>

#include "compiler/compile_context.h"
#include "compiler/compile_driver.h"
#include "compiler/instruction_table.h"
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

int runCompileCommand(const std::string& file, Files& files, Clock& clock, std::ostream& out, std::ostream& err) {
  const std::string name = cp852::fromUtf8(file);
  if (name.empty() || !files.read(name)) {
    err << "tovak: cannot read " << file << '\n';
    return 2;
  }
  auto buffer = std::make_unique<TextBuffer>();
  if (LoadResult loaded = buffer->loadText(files, name); !loaded) {
    err << cp852::toUtf8(loaded.message) << '\n';
    return 1;
  }
  const InstructionTable table;
  CompileObserver quiet;
  auto ctx = std::make_unique<CompileContext>(table, files, clock, quiet);
  const CompileOutcome outcome = compileProgram(*ctx, BufferSource<TextBuffer>(*buffer));
  switch (outcome.kind) {
    case CompileOutcome::Kind::Success:
      printResult(ctx->code.blocks, out);
      if (!outcome.saveCodeError.empty()) err << "tovak: " << outcome.saveCodeError << '\n';
      return 0;
    case CompileOutcome::Kind::NoCode:
    case CompileOutcome::Kind::Stopped:
      return 0;
    case CompileOutcome::Kind::Failed:
      break;
  }
  err << file << ':' << outcome.cursorLine + 1 << ':' << outcome.cursorColumn + 1 << ": "
      << cp852::toUtf8(outcome.message) << '\n';
  return 1;
}

int runCompileCommand(const std::string& file) {
  DiskFiles files;
  SystemClock clock;
  return runCompileCommand(file, files, clock, std::cout, std::cerr);
}
