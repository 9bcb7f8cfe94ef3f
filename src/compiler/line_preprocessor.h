// Line preprocessing: one source line in, its statements compiled.
//
// A line from the driver is followed by every line of the files it includes;
// each is folded to upper case outside double quotes, stripped of comments,
// its statement ends recorded (for the error cursor), its blanks normalised,
// its SYMBOL texts substituted and its APPEND(n),bit=v groups expanded, and
// then cut into statements that go to the statement compiler one by one.
// The line and its statement end table live in the context's LineState and
// are rebuilt for every line; an include file is read a line at a time
// through its slot, which holds it open until its end or until the work
// files are closed. Its lines are held to the rules of the editor's lines: at
// most 255 characters, control codes other than TAB read as blanks.
//
// Positions and columns are 1-based (the compile context's convention).
#pragma once

#include <cstddef>
#include <string_view>

#include "compiler/shared/diagnostics.h"
#include "platform/short_str.h"

struct CompileContext;

// Preprocesses the line that the caller has put into ctx.lines.line and
// compiles its statements, then every line of the files it includes. Does
// nothing once an error is set.
Status preprocessAndCompileLine(CompileContext& ctx);

// INCLUDE: opens the named file in the next free slot, so that the following
// lines come from it. `statement` is the statement text S.
Status openInclude(CompileContext& ctx, const ShortStr& statement);

// The first position from `pos` at which `pattern` stands in `text`, double-
// quoted strings jumped over; 0 when there is none.
std::size_t findOutsideStrings(std::string_view pattern, std::string_view text, std::size_t pos);
