// Control flow: IF ... THEN with comparisons, bit tests and conditions known
// at compile time, BRANCH, SEARCH, and BEGIN/END.
//
// IF compiles its condition into a subtraction (or a bit read) and a
// conditional jump. When THEN is followed by GOTO, the jump goes to the
// target; otherwise the inverted jump skips the rest of the line, landing at
// a local label ":n" that the first statement of the next line defines. The
// jumps of the statement table (GOTO, GOSUB, KEYGOTO, RETURN, RET) are table
// forms compiled by the statement dispatch.
#pragma once

#include "compiler/shared/diagnostics.h"

struct CompileContext;

Status compileIf(CompileContext& ctx);
Status compileBranch(CompileContext& ctx);
Status compileSearch(CompileContext& ctx);
Status compileBegin(CompileContext& ctx);
Status compileEnd(CompileContext& ctx);
