// Assignments: target=expression, target,bit=value, the shorthand X+1, and
// the raw byte #n.
//
// The handlers work on the statement being compiled (ctx.statement.text) and
// end with the statement epilogue. The bit target reader is shared with the
// bit tests of IF, which accept APPEND(pin) as one more target.
#pragma once

#include <cstddef>
#include <cstdint>

#include "compiler/shared/diagnostics.h"
#include "platform/short_str.h"

struct CompileContext;

Status compileAssignment(CompileContext& ctx);
Status compileShorthandAssignment(CompileContext& ctx);
Status compileRawByte(CompileContext& ctx);

// A target,bit=value form, read from the start of a text.
struct BitForm {
  enum class Target { RegisterB, ReadWrite, Append };
  Target target = Target::RegisterB;
  std::uint8_t readCode = 0;   // for ReadWrite
  std::uint8_t writeCode = 0;  // for ReadWrite
  std::uint8_t bit = 0;        // 0 to 15
  std::uint8_t value = 0;      // 0 or 1
  std::size_t end = 0;         // position behind the value
};

// True when, going back from the first "=" of `text`, a comma comes before
// any ")": the text is a bit form.
bool isBitForm(std::string_view text);

// Reads the bit form of `text` (the statement S, or the condition of an IF).
// `allowAppend` admits APPEND(pin) as a target. False with the error
// reported.
Status readBitForm(CompileContext& ctx, std::string_view text, bool allowAppend, BitForm& form);
