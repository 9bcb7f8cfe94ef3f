#include "app/compile_command.h"

#include <iostream>
#include <memory>
#include <optional>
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

// Loads the file `name` into `buffer` as the editor does; nothing when it
// cannot be read. Its bytes are dropped once they are in the buffer.
std::optional<LoadResult> loadSource(Files& files, std::string_view name, TextBuffer& buffer) {
  if (name.empty()) return std::nullopt;
  const ReadResult file = files.read(name);
  if (!file) return std::nullopt;
  return buffer.loadFileBytes(file.bytes);
}

}  // namespace

int runCompileCommand(const std::string& file, Files& files, Clock& clock, std::ostream& out, std::ostream& err) {
  auto buffer = std::make_unique<TextBuffer>();
  const std::optional<LoadResult> loaded = loadSource(files, cp852::fromUtf8(file), *buffer);
  if (!loaded) {
    err << "tovak: cannot read " << file << '\n';
    return 2;
  }
  if (!*loaded) {
    err << cp852::toUtf8(loaded->message) << '\n';
    return 1;
  }
  const InstructionTable table;
  CompileObserver quiet;
  auto ctx = std::make_unique<CompileContext>(table, files, clock, quiet);
  const CompileOutcome outcome = compileProgram(*ctx, BufferSource<TextBuffer>(*buffer, cp852::fromUtf8(file)));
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
