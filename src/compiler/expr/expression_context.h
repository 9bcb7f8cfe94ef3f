// ExpressionContext: the name context (name_context.h) with the state of the
// expression compiler (expression.h), which the constant readers, the
// operand encoder, the parser, the ordering and the code generator share.
#pragma once

#include "compiler/expr/expression.h"
#include "compiler/names/name_context.h"

struct ExpressionContext : NameContext {
  using NameContext::NameContext;

  ExpressionState expr;
};
