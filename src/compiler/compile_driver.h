// The compile driver: a whole source text to the linked code file.
//
// compileProgram runs pass 1 twice over the text, a pre-pass that records
// labels, BEGIN..END sections and references, and a second run that writes
// the code file and records the listing; between them it replays the references to
// learn which sections are used. A program for which the pre-pass can make
// no difference (no BEGIN, no counted stepping mark) is compiled by the
// second run alone, with the same result. Unless the source begins with DATA, each run
// first compiles the twelve prologue lines of the module's start-up code.
// After the second run the second pass links the code into "tvx_2.tmp", the
// listing is written, and the SAVECODE dump follows (link_steps.h).
//
// The caller owns what comes before and after: saving the buffer, skipping
// the compile when the text has not changed (needsCompile), clearing
// needsCompile after a success, and showing the result or the error. The
// context is the caller's and the driver's own; what a compile leaves for
// the result window, the module link and the help is a CompiledProgram.
//
// A source named like one of the program's own files (program_files.h) is
// refused before anything is written, since its work files would replace
// it; the source's name also keeps a SAVECODE dump from writing over it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "compiler/names/names.h"
#include "compiler/shared/code_image.h"
#include "platform/short_str.h"

struct CompileContext;

// The text being compiled: the editor's buffer, lines separated by CR.
class CompileSource {
 public:
  virtual ~CompileSource() = default;
  virtual std::uint16_t textLength() const = 0;
  virtual std::uint16_t lineCount() const = 0;
  // The line at `pos` as the editor reads it, into `line`; pos moves one
  // past its CR, or to textLength + 1 when the text ended.
  virtual void readLine(std::uint16_t& pos, ShortStr& line) const = 0;
  // The file the text was loaded from; empty for a text without one.
  virtual std::string_view fileName() const = 0;
};

// Any buffer with textLength, lineCount and readLine (the editor's
// TextBuffer) as a CompileSource, loaded from the file `fileName`; the buffer
// must outlive it.
template <class Buffer>
class BufferSource : public CompileSource {
 public:
  explicit BufferSource(const Buffer& buffer, std::string_view fileName = {}) : buffer_(buffer), fileName_(fileName) {}
  std::uint16_t textLength() const override { return buffer_.textLength(); }
  std::uint16_t lineCount() const override { return buffer_.lineCount(); }
  void readLine(std::uint16_t& pos, ShortStr& line) const override { buffer_.readLine(pos, line); }
  std::string_view fileName() const override { return fileName_; }

 private:
  const Buffer& buffer_;
  std::string fileName_;
};

struct [[nodiscard]] CompileOutcome {
  enum class Kind {
    Success,  // tvx_2.tmp, tovak.lst (and the SAVECODE file) are written
    NoCode,   // the source produced no code; `message` says so
    Failed,   // `message` at `cursorLine`, `cursorColumn`
    Stopped,  // the user pressed Esc; nothing to show
  };
  Kind kind = Kind::Success;
  ShortStr message;                // CompileError, or why there is no code
  std::uint16_t cursorLine = 0;    // 0-based buffer line of the error
  std::uint16_t cursorColumn = 0;  // 0-based column of the error
  // After a success: why the SAVECODE dump could not be written (UTF-8).
  std::string saveCodeError;
};

// Compiles `source` with a fresh run state in `ctx`.
[[nodiscard]] CompileOutcome compileProgram(CompileContext& ctx, const CompileSource& source);

// What the last compile left, whatever its outcome: the blocks to download,
// the stepping request and points, the names for the variable watch and for
// the help's constants, and the error.
struct [[nodiscard]] CompiledProgram {
  BlockTable blocks;
  TraceTable trace;
  bool firstStatementIsData = false;
  bool steppingRequested = false;
  NameTables names;
  ShortStr CompileError;
  std::uint16_t errorColumn = 0;
};

// The program of the last compile in `ctx`.
[[nodiscard]] CompiledProgram compiledProgram(const CompileContext& ctx);

// The reset at the start of each run of pass 1.
void resetForRun(CompileContext& ctx);

// The twelve lines that every program starts with unless it begins with DATA.
inline constexpr std::string_view kPrologue[] = {
    "data 1,12,0,1,118,0,1,121,0,1",         "data 124,0,19,lenblock,232,200,54,232,200",
    "data 121,233,136,4,10,232,4,49,20,41",  "data 7,16,16,42,15,48,59,215,58,201",
    "data 136,22,84,39,0,4,54,18,115,0",     "data 123,1,115,0,44,16,16,42,255,48",
    "data 46,52,44,52,200,44,52,232,16,16",  "data 42,15,48,42,7,176,81,85,0,46",
    "data 52,232,1,55,0,200,80,107,0,42",    "data 7,176,65,89,0,16,16,42,7,48",
    "data 46,52,232,46,52,54,229,46,52,232", "data 46,52,1,121,0",
};
