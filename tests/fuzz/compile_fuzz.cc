// Fuzz target: any buffer as a source text, compiled through the driver over
// an in-memory directory. The buffer's first line may name an include file's
// text: everything after a line "#INCLUDE-FILE#" becomes INC.TVX.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "compiler/compile_context.h"
#include "compiler/compile_driver.h"
#include "compiler/names/instruction_table.h"
#include "editor/text_buffer.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/memory_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const InstructionTable table;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  MemoryFiles files;
  constexpr std::string_view kSplit = "\n#INCLUDE-FILE#\n";
  if (std::size_t split = input.find(kSplit); split != std::string_view::npos) {
    files.files["INC.TVX"] = std::string(input.substr(split + kSplit.size()));
    input = input.substr(0, split);
  }
  files.files["FUZZ.TVX"] = std::string(input);
  auto buffer = std::make_unique<TextBuffer>();
  // A text that loads only in part is compiled as far as it loaded.
  (void)buffer->loadText(files, "FUZZ.TVX");
  FakeClock clock;
  CompileObserver observer;
  auto ctx = std::make_unique<CompileContext>(table, files, clock, observer);
  const CompileOutcome outcome = compileProgram(*ctx, BufferSource<TextBuffer>(*buffer));
  if (outcome.message.size() > 70) __builtin_trap();
  if (outcome.kind == CompileOutcome::Kind::Failed && outcome.message.empty()) __builtin_trap();
  return 0;
}
