// The compile driver's steps after pass 1: the second pass over what pass 1
// left in the context, with its result written to disk, and the SAVECODE
// dump.
//
// The second pass (second_pass.h) is handed the code file, the references
// and the block table and returns the linked code; this side writes it. The
// listing, which pass 1 leaves open, is written first and once: patched when
// the pass gets through, as pass 1 left it when the pass stops; a listing
// that cannot be written fails the compile before anything else of the pass
// is kept. Then "tvx_2.tmp"; with a SUMBLOCK "tvx_1.tmp" gives way to the
// final "tvx_2.tmp". The block table keeps the final ends and sums,
// ctx.work.linked the final code. A file that cannot be written fails the
// compile, also one that Esc would have stopped quietly. An operand without
// a value fails the compile on the statement that made the reference
// (EditorLine and errorColumn); Esc stops it quietly (CompileError " ").
#pragma once

#include <cstdint>

#include "compiler/shared/diagnostics.h"
#include "platform/files.h"

struct CompileContext;

// `editorLines` is the buffer's line count, for the progress display.
Status SecondPass(CompileContext& ctx, std::uint16_t editorLines = 1);

// Writes the dump of the linked code (ctx.work.linked, never read back from
// "tvx_2.tmp", which another compile in the same directory may have
// replaced) when the SAVECODE request of the run (ctx.saveCode) set a mode.
// A dump that cannot be written is abandoned and reported by the result (the
// file layer's reason); the compile itself stays valid.
FileResult WriteSaveCode(CompileContext& ctx);
