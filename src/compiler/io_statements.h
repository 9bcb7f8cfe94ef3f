// The module's input and output statements: port-state waits, the bus
// (SENDB, SENDV, RECB with a value), serial transfers, SOUND and the
// display (DISPL(...), display data, PRINT).
//
// Each handler compiles the statement in ctx.statement and ends with the
// statement epilogue. Display data statements are merged: their bytes wait
// in the code image's DeferBuffer until a statement of another kind (or the
// end of the run) flushes them as one display instruction.
#pragma once

#include <cstddef>

#include "compiler/shared/diagnostics.h"
#include "platform/short_str.h"

struct CompileContext;

Status compilePortWait(CompileContext& ctx, bool pause);
Status compileRecbValue(CompileContext& ctx);
Status compileSendB(CompileContext& ctx);
Status compileSendV(CompileContext& ctx);
Status compileSerial(CompileContext& ctx, bool out);
Status compileSound(CompileContext& ctx);
Status compileDisplayRegisters(CompileContext& ctx);
Status compileDisplayData(CompileContext& ctx);
Status compilePrint(CompileContext& ctx);

// Emits the pending display data as one instruction. With `ownListingLine`
// the codes get a listing line of their own (the listing prefix only).
Status flushPendingDisplay(CompileContext& ctx, bool ownListingLine);

// Strings (with the character substitutions) and constant operands from
// position `pos` of `text` to its end, each emitted as bytes; also the body
// of DATA and FILL.
Status compileDisplayList(CompileContext& ctx, std::string_view text, std::size_t pos);

// Compiles the expression at `pos` (moved to its end); `missing` is the
// error when the operand is left out or gives no token.
Status compileRequiredOperand(CompileContext& ctx, std::string_view text, std::size_t& pos, std::string_view missing);

// The variable operand of SERIN, SEROUT, SEARCH, RDEP and WREP at `pos`
// (moved past it): #n below 24 or a variable's name followed by a comma.
// Its number goes to `variable`.
Status readSingleVariable(CompileContext& ctx, std::string_view text, std::size_t& pos, int& variable);
