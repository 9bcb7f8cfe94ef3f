// The operand entries of one expression, between the parser and the
// ordering that turns them into tokens (expression.cc, ordering.cc).
//
// The parser produces a flat list: each entry has the operator written in
// front of it and a token: a load (K, V or F), "b" for register #B, "("
// opening a group (complemented for "NOT("), ")" closing it. An entry "("
// whose operator is "(" holds the run-time argument of the value-source form
// entry before it. The list lives for one CompileExpression call; the texts
// of its tokens stand in the token list's text store.
#pragma once

#include <array>
#include <cstddef>

#include "compiler/expr/expr_token.h"
#include "compiler/shared/diagnostics.h"

struct ExpressionContext;
class InstructionTable;

struct ExprEntry {
  char op = '+';  // + - * / M L A O X, "(" before a form's argument, ")" on a ")"
  ExprToken token;

  bool opensGroup() const { return token.code == '('; }
  bool closesGroup() const { return token.code == ')'; }
  bool isRegisterB() const { return token.code == 'b'; }
};

// An expression has at most this many entries; one more is "příliš dlouhý
// tvar".
constexpr std::size_t kMaxExprEntries = 29;

struct ExprEntries {
  std::size_t count = 0;
  std::array<ExprEntry, kMaxExprEntries> entries;

  std::size_t size() const { return count; }
  const ExprEntry& operator[](std::size_t n) const { return entries[n]; }
  ExprEntry& operator[](std::size_t n) { return entries[n]; }
};

// Appends the tokens computing entries[first, last) into #B; the value's
// sign is resolved, so #B holds the value itself. Errors go through the
// error procedure.
Status OrderEntries(ExpressionContext& ctx, const ExprEntries& entries, std::size_t first, std::size_t last);

// Whether the source form of `number` has an item with this letter after its
// opcode ('v', 'c', 'e', 'r').
bool formHasItem(const InstructionTable& table, int number, char letter);
