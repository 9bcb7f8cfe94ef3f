// EmitContext: what every stage of the compiler shares, at the bottom of
// the pipeline.
//
// It holds the first error (Diagnostics), the work files and the code image,
// and borrows the file system the work files are written to and the
// SourcePlace that says where the compile stands. The stages above extend it
// with their own state (names, then expressions); the compile driver's
// context is the top of that line and answers the SourcePlace questions
// itself. No stage below the driver knows more of the compile than its own
// context.
//
// Conventions shared by every stage:
//  - Positions inside a statement text or source line are 1-based, counted
//    like the program's short strings: the first character is position 1,
//    and "past the end" is size() + 1. Only `errorColumn` is 0-based,
//    because it is the editor's cursor column.
//  - Every failure goes through reportError(). The first error wins; a later
//    call leaves the text alone. A step that fails returns the failed
//    Status, and its caller unwinds at once.
//  - All texts are CP852 bytes; messages are written with _cp852.
//  - Numbers that the module sees (addresses, values, counters) are 16-bit
//    unsigned and wrap.
//  - Each state struct offers resetForRun(bool prePass) doing its share of
//    the reset at the start of every run of pass 1.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "compiler/shared/code_image.h"
#include "compiler/shared/diagnostics.h"
#include "compiler/shared/source_place.h"
#include "compiler/shared/work_files.h"

class Files;

struct EmitContext : Diagnostics {
  EmitContext(Files& files_, const SourcePlace& place_) : files(files_), place(place_) {}
  EmitContext(const EmitContext&) = delete;
  EmitContext& operator=(const EmitContext&) = delete;

  Files& files;
  const SourcePlace& place;
  WorkFiles work;
  CodeImage code;
};

// The one error procedure: CompileError := message cut to 70 characters (the
// first error wins), errorColumn from the statement end table, include-file
// name appended when the error happened inside an included file, and the
// work files closed. Returns the failed status.
[[nodiscard]] Status reportError(EmitContext& context, std::string_view message);

// The same with the cursor at `column` instead of the statement's end: for
// the errors that belong to no statement of their own.
[[nodiscard]] Status reportErrorAt(EmitContext& context, std::string_view message, std::uint16_t column);

// The user pressed Esc: CompileError := " " and the work files are closed.
[[nodiscard]] Status stopByUser(EmitContext& context);

// Closes whatever work files are open: the code file and the listing are
// written to disk, the reference file is dropped. A failed write is
// reported through reportError (unless an error is already set).
void closeWorkFiles(EmitContext& context);

// Writes one open work file to disk under `name` and marks it closed; a
// failed write is reported.
Status closeWorkFile(EmitContext& context, WorkFile& file, std::string_view name);
// The same for the listing, with the values of `patches` in place.
Status closeListing(EmitContext& context, std::span<const ListingPatch> patches = {});
// Writes `bytes` to the work file `name` at once; a failed write is
// reported.
Status writeWorkFile(EmitContext& context, std::string_view name, std::string_view bytes);
