// The operand entries of one expression, between the parser and the
// ordering that turns them into tokens (expression.cc, ordering.cc).
//
// The parser produces a flat list: each entry has the operator written in
// front of it and its text: "K<const>", "V<flag><n>", "F<flag><form>[,arg]",
// "b" for register #B, "(" and "(N" opening a group, ")" closing it. An
// entry "(" whose operator is "(" holds the run-time argument of the
// value-source form entry before it. The list lives for one
// CompileExpression call.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/short_str.h"

struct CompileContext;
class InstructionTable;

struct ExprEntry {
  char op = '+';  // + - * / M L A O X, "(" before a form's argument, ")" on a ")"
  ShortStr text;
};

using ExprEntries = std::vector<ExprEntry>;

// An expression has at most this many entries; one more is "příliš dlouhý
// tvar".
constexpr std::size_t kMaxExprEntries = 29;

// Appends the tokens computing entries[first, last) into #B; the value's
// sign is resolved, so #B holds the value itself. Errors go through the
// error procedure.
void OrderEntries(CompileContext& ctx, const ExprEntries& entries, std::size_t first, std::size_t last);

// Whether the source form of `number` has an item with this letter after its
// opcode ('v', 'c', 'e', 'r').
bool formHasItem(const InstructionTable& table, int number, char letter);
bool formHasItem(const CompileContext& ctx, int number, char letter);
