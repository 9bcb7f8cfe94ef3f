// Constant operands: numeric literals, compile-time operand expressions and
// pause durations.
//
// These are the compiler's readers of values known at compile time. They
// work on a statement text (CP852, upper case outside double quotes) and a
// 1-based position that they advance; they keep no state between calls
// except the context's DataTargetFlag, which EvalConstOperand clears and
// sets on every call. Names are resolved through the name tables, so an
// evaluation in the pre-pass may mark a BEGIN..END section as used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "compiler/shared/scanner.h"

struct ExpressionContext;

// The class of a constant operand's value.
enum OperandKind : std::uint16_t {
  kMissing = 0,
  kByte = 1,
  kWord = 2,
  kUnknownName = 3,  // a name not (yet) defined
  kMalformed = 4,
};

// A constant operand expression of at most 18 terms at `pos`: literals and
// names joined by + - * / MOD AND OR XOR, NOT before a term. pos is left on
// the character that ended it. Unsigned 16-bit arithmetic; a division by 0
// makes the operand malformed.
std::uint16_t EvalConstOperand(ExpressionContext& context, std::string_view text, std::size_t& pos, OperandKind& kind);

// A duration in seconds with at most two decimals, in hundredths of a second
// (at most 65535; longer durations come back as 65535). kind is kMissing
// when nothing is left in the text.
std::uint16_t ParsePauseTime(std::string_view text, std::size_t& pos, OperandKind& kind);
