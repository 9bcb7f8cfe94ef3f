// The emitter: every code byte of the compiler goes through EmitCode.
//
// EmitCode holds bytes back while a display deferral is open, places the
// stepping mark a marked line's first code byte gets, and stores the byte in
// the code image, which keeps it in its window until it is flushed to the
// code file. A name not yet defined becomes a placeholder and a reference
// record (EmitForwardRef). Failures go through the error procedure; each
// procedure returns the status of its step.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "compiler/shared/emit_context.h"

// Defers, places a due trace mark, stores.
Status EmitCode(EmitContext& context, std::uint8_t byte);
// A run of bytes, up to the first that fails.
Status EmitCodes(EmitContext& context, std::initializer_list<std::uint8_t> bytes);
// A word, low byte first.
Status EmitWord(EmitContext& context, std::uint16_t word);
// The stepping mark that the next code byte of a stepped line would get,
// placed now (a reference records its placeholder's address behind it).
Status PlaceDueTraceMark(EmitContext& context);
// The block directives: ORG opens a block, TEMPADR moves the RunAddress;
// `kind` is the address's OperandKind.
Status StartBlock(EmitContext& context, std::uint16_t address, std::uint16_t kind);
Status SetRunAddress(EmitContext& context, std::uint16_t address, std::uint16_t kind);
// Closes the deferral and emits what it held: 5, the number of bytes, the
// bytes. Nothing when no deferral is open.
Status EmitDeferred(EmitContext& context);
// SENDV: `byte` goes in front of the last emitted byte.
Status InsertBeforeLastByte(EmitContext& context, std::uint8_t byte);
// End of the second run: the window's bytes to the code file.
void FlushCode(EmitContext& context);

// Records `operand` (cut at its first comma outside double quotes, one
// leading blank removed, upper-cased outside quotes) for the second pass and
// emits the two placeholder bytes 0, 0. Nothing once an error is set.
Status EmitForwardRef(EmitContext& context, std::string_view operand);

// Appends a record for a placeholder about to be emitted at the
// LocationCounter, in the statement's next listing line, when the reference
// file is open.
void WriteReferenceRecord(EmitContext& context, std::string_view operand, std::uint16_t editorLine,
                          std::uint16_t statementEnd, std::uint16_t sourceLine);
