// Run-time expressions: the token list that carries one statement's
// expression from the parser to the code generator.
//
// CompileExpression reads an infix expression over constants, variables,
// the registers #A and #B and the value-source forms, and appends tokens for
// the module's two-register stack machine to ExprTokens; GenerateExpression
// improves the list with the peephole pass and emits it. The statement
// compiler owns the order: it clears the list before a statement's first
// expression, may append fixed tokens ("U", "p", "E", "-", "K5") between
// expressions, and generates once per statement.
//
// A token is kept decoded (ExprToken); its written form, by which it is
// documented, appended by callers and shown in tests, starts with a letter
// that says what it is; upper case loads register B, lower case register A:
//   K<const> k<const>   constant (text evaluated at emission)
//   V<flag><n> v<flag><n>  variable n; flag " " or "N" (complemented)
//   F<flag><form>[,arg..] f...  value-source form n with its constant args
//   + - * / M L A O X   #B := #B op #A (M remainder, L high product word)
//   E exchange, N complement, I increment, D decrement, U push #B, p pop #A
//   b                   the value already in #B (emits nothing; written
//                       NOT #B, it complements that value)
// The ExpressionState lives in the expression context (expression_context.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "compiler/expr/expr_token.h"
#include "compiler/expr/expression_entries.h"
#include "compiler/shared/diagnostics.h"

struct ExpressionContext;

struct ExpressionState {
  ExprTokens tokens;
  // Set by EvalConstOperand when a data label took part in the value.
  bool DataTargetFlag = false;
  // Room for an expression that is rewritten while it is parsed, kept from
  // one expression to the next so that it is allocated once per run.
  std::string parsedText;
  ExprEntries parsedEntries;

  void resetForRun(bool /*prePass*/) { *this = ExpressionState{}; }
  void resetForStatement() { tokens.clear(); }
};

// Appends a fixed token or a constant given in its written form ("U", "E",
// "K12"); variables and forms come from the parser only. A 31st token, or
// one longer than 30 characters, is "příliš dlouhý tvar".
Status AppendToken(ExpressionContext& context, std::string_view token);
// Appends a decoded token, with the same limits.
Status AppendToken(ExpressionContext& context, const ExprToken& token);

// Parses the expression at 1-based `pos` up to the end of the statement or a
// top-level comma, appends its tokens and moves pos to its end.
Status CompileExpression(ExpressionContext& context, std::string_view text, std::size_t& pos);

// The peephole pass over the token list; returns the greatest stack depth.
std::uint8_t OptimiseTokens(ExpressionContext& context);
// Emits every token of the list in order.
Status EmitTokens(ExpressionContext& context);
// OptimiseTokens then EmitTokens; `depth` is the stack depth (0 when the
// context has failed already).
Status GenerateExpression(ExpressionContext& context, std::uint8_t& depth);
