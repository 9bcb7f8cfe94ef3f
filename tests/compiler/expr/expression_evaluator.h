// A direct evaluator of the language's run-time expressions and conditions:
// it reads the source text and computes the value the program means, with
// no token list and no machine in between, to be held against what the
// compiled code computes on the machine model.
//
// The grammar, on text that is upper case outside double quotes:
//   condition  = expression comparison expression
//   comparison = "<>" | ">=" | "<=" | "<" | ">" | "="
//   expression = [ "+" | "-" ] chain { ( "+" | "-" ) chain }
//   chain      = operand { chain-op operand }
//   chain-op   = "*" | "/" | "**" | "//" | "&" | "|" | "^"
//              | "MOD " | "AND " | "OR " | "XOR "
//   operand    = literal | name | "#" number | "#B" | "NOT " operand
//              | "(" expression ")" | "NOT(" expression ")"
//              | ( "LO(" | "HI(" ) ( name | "#" number ) ")"
//              | source
//   source     = "SEC" | "MIN" | "RND" | "PORT" | "TRIS", what it reads
// Chain operators bind tighter than "+" and "-" and apply from left to
// right, all alike; a sign before the first chain negates the whole chain.
// All arithmetic is unsigned 16-bit and wraps; "**" is the high word of the
// product, "//" and MOD the remainder. Division by 0 gives 65535 and the
// remainder by 0 the dividend, as the machine model's divider does.
// Blanks may stand between operands and operators.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

struct EvaluationInput {
  std::map<std::string, int, std::less<>> variableNumbers;  // "X" -> 8
  std::map<std::string, std::uint16_t, std::less<>> constants;
  std::map<std::string, std::uint16_t, std::less<>> sources;  // "SEC" -> the value it reads
  std::array<std::uint16_t, 32> variables{};
  std::uint16_t b = 0;  // the value #B holds before the statement
};

struct Evaluation {
  bool ok = false;
  std::uint16_t value = 0;
  std::string error;  // what could not be read, when not ok
};

Evaluation evaluateExpression(std::string_view text, const EvaluationInput& input);

// The value is 1 when the condition holds, 0 when not.
Evaluation evaluateCondition(std::string_view text, const EvaluationInput& input);
