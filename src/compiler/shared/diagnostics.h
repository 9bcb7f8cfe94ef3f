// Diagnostics: the compile's first error, and the status that carries it.
//
// A compile stops at its first error. Every stage reports through the one
// error procedure (emit_context.h), which records the message here and hands
// back a failed Status that the stage returns to its caller; a later report
// leaves the first one alone. The message is CP852, at most 70 characters;
// an error inside an included file names the file, and the cursor column
// then points at the INCLUDE that opened it, since that line is the one the
// editor can show.
//
// `CompileError` " " (one blank) is a stop by the user (Esc); it is never
// shown.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/short_str.h"

// Whether a step got through. A failed status says only that the step
// stopped: the message is in the Diagnostics that the step reported to, so
// a caller that goes on after a failed step still cannot lose the error.
class [[nodiscard]] Status {
 public:
  static Status success() { return Status(true); }
  static Status failure() { return Status(false); }

  bool ok() const { return ok_; }
  operator bool() const { return ok_; }

 private:
  explicit Status(bool ok) : ok_(ok) {}
  bool ok_;
};

// Where an error stands when it is reported.
struct [[nodiscard]] ErrorPlace {
  // The recorded end column of the statement being compiled (1-based), 0
  // when the line has more statements than its end table records.
  std::uint16_t statementEnd = 0;
  // The deepest include file open, empty when the line is the source's own.
  std::string_view includedFile;
  // The end column of the outermost INCLUDE.
  std::uint16_t includeColumn = 0;
};

struct Diagnostics {
  static constexpr std::size_t kMessageLength = 70;

  ShortStr CompileError;          // empty = no error
  std::uint16_t errorColumn = 0;  // the editor's cursor column (0-based)

  bool ok() const { return CompileError.empty(); }
  Status status() const { return ok() ? Status::success() : Status::failure(); }

  // Records `message` at `place` unless an error is recorded already;
  // returns the failed status either way.
  [[nodiscard]] Status report(std::string_view message, const ErrorPlace& place);
  // The user stopped the compile (Esc), unless an error came first.
  [[nodiscard]] Status stop();
  void clear() { *this = Diagnostics{}; }
};
