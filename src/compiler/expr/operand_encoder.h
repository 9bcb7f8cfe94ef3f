// The operand list encoder: turns the item list of an instruction form into
// code bytes, taking the operands from the statement.
//
// A form such as "RECV,117,p[7],d[0],53" names the instruction and then,
// item by item, what to emit: literals as they stand, operand letters for
// the statement's operands (a address, b byte, t pause, p pin, i maximum
// duration, j pin state, d board address, v variable template) with their
// defaults and offsets, and the stop letters r, c and e that leave the rest
// to the caller's expression. The encoder keeps no state; every byte goes
// through EmitCode, every failure through the error procedure.
// An operand that is not yet known becomes a forward reference
// (emitter.h).
#pragma once

#include <cstddef>
#include <string_view>

#include "compiler/shared/diagnostics.h"

struct ExpressionContext;
struct InstructionForm;

inline constexpr int kMaxPin = 7;

// Works through the items of `form` against the operands in `source` from
// 1-based `pos`, which is advanced. Success when the list was worked through
// or a stop letter or a v item was reached.
Status EncodeOperands(ExpressionContext& context, std::string_view source, std::size_t& pos,
                      const InstructionForm& form);
