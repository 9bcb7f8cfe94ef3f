// The statement dispatch: which handler compiles a prepared statement.
//
// The tests are tried in one fixed order and the first that applies picks
// the handler; the order itself is the language's rule for statements that
// could be read two ways (a statement form before an assignment, an
// assignment before a raw byte, a shorthand assignment before a label).
#pragma once

#include "compiler/shared/diagnostics.h"

struct CompileContext;

// Compiles ctx.statement.text, prepared by the statement compiler.
Status dispatchStatement(CompileContext& ctx);
