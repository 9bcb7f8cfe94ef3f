// The second pass: links the code of pass 1 into "tvx_2.tmp".
//
// It reads the pass-1 code file, the reference records and the listing from
// the context's work files (held in memory), fills every placeholder with
// the value of its operand now that all names are known, computes each
// block's 16-bit sum, appends the checksum trailer to block 1 when the
// start-up prologue was compiled, resolves the pseudo-names LENBLOCK, ORG and
// SUMBLOCK, and writes the patched values into the listing. The results go to
// disk through the context's Files. The listing, which pass 1 leaves open for
// this pass, is written first and once: patched when the pass gets through,
// as pass 1 left it when the pass stops; a listing that cannot be written
// fails the compile before anything else of the pass is kept. Then
// "tvx_2.tmp"; with a SUMBLOCK the code is copied once more and "tvx_1.tmp"
// gives way to the final "tvx_2.tmp". The block table keeps the final ends
// and sums, ctx.work.linked the final code. A file that cannot be written
// fails the compile, also one that Esc would have stopped quietly.
//
// An operand that still has no value stops the pass with its text and
// "  neznámé jméno", EditorLine and the error column taken from its record;
// Esc stops it quietly (CompileError " ").
#pragma once

#include <cstdint>

struct CompileContext;

// `editorLines` is the buffer's line count, for the progress display.
void SecondPass(CompileContext& context, std::uint16_t editorLines = 1);
