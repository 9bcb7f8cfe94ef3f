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
// A token's first character says what it is; upper case loads register B,
// lower case register A:
//   K<const> k<const>   constant (text evaluated at emission)
//   V<flag><n> v<flag><n>  variable n; flag " " or "N" (complemented)
//   F<flag><form>[,arg..] f...  value-source form n with its constant args
//   + - * / M L A O X   #B := #B op #A (M remainder, L high product word)
//   E exchange, N complement, I increment, D decrement, U push #B, p pop #A
// The ExpressionState lives in the compile context.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "expr/expression_entries.h"
#include "platform/short_str.h"

struct CompileContext;
class InstructionTable;

struct ExprTokens {
  static constexpr int kCapacity = 30;
  static constexpr std::size_t kTokenLength = 30;

  int count = 0;
  std::array<ShortStr, kCapacity + 1> tokens;  // numbered from 1

  void clear() { count = 0; }
  const ShortStr& operator[](int n) const { return tokens[static_cast<std::size_t>(n)]; }
  ShortStr& operator[](int n) { return tokens[static_cast<std::size_t>(n)]; }
};

struct ExpressionState {
  ExprTokens tokens;
  // Set by EvalConstOperand when a data label took part in the value.
  bool DataTargetFlag = false;
  // Room for the expression being parsed, kept from one expression to the
  // next so that it is allocated once per run, not once per expression.
  std::string parsedText;
  ExprEntries parsedEntries;
  // The peephole pass's working list, kept for the same reason.
  std::vector<ShortStr> peepholeTokens;

  void resetForRun(bool /*prePass*/) { *this = ExpressionState{}; }
  void resetForStatement() { tokens.clear(); }
};

// Appends one token; a 31st token, or one longer than 30 characters, is
// "příliš dlouhý tvar".
void AppendToken(CompileContext& context, std::string_view token);

// Parses the expression at 1-based `pos` up to the end of the statement or a
// top-level comma, appends its tokens and moves pos to its end.
void CompileExpression(CompileContext& context, std::string_view text, std::size_t& pos);

// The peephole pass over the token list; returns the greatest stack depth.
std::uint8_t OptimiseTokens(CompileContext& context);
// Emits every token of the list in order.
void EmitTokens(CompileContext& context);
// OptimiseTokens then EmitTokens; returns the stack depth.
std::uint8_t GenerateExpression(CompileContext& context);

// Whether the token is a load whose case can be flipped between #B and #A
// (constants and variables always, forms only with a v item).
bool isSwitchableLoad(const InstructionTable& table, std::string_view token);
// The same load into the other register.
ShortStr switchLoad(std::string_view token);
// Whether the token is a variable or value-source form (not a constant).
bool isRunTimeOperand(std::string_view token);
