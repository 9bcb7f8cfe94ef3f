// The statements that define names: label lines, "@NAME=..." and
// "SYMBOL NAME=..." definitions (named constants, variable names, text
// symbols), inline data "@expr", and character substitutions "c"=code.
//
// Each takes the statement text S (upper case outside double quotes) of
// ctx.statement, fills the name tables of the context and reports failures
// through the error procedure. None of them writes a listing line; a label
// becomes the label column of the next one.
#pragma once

#include "compiler/shared/diagnostics.h"
#include "platform/short_str.h"

struct CompileContext;

Status compileLabelLine(CompileContext& ctx, const ShortStr& S);
// "@NAME=...", "SYMBOL NAME=..." and the inline data "@expr".
Status compileDefinition(CompileContext& ctx, const ShortStr& S);
Status compileCharSubstitution(CompileContext& ctx, const ShortStr& S);
