// Random expressions and conditions of the language, for differential runs
// of the compiler against the direct evaluator.
//
// The expressions use the variables X, Y, Z, W (numbers 8 to 11) and #13,
// the named constants KONST and LATER (the second one defined only after
// the statement that uses it), literals in every notation (character
// constants also of operators and statement separators), the value sources
// SEC, MIN, RND, PORT and TRIS, NOT, NOT(, LO(, HI(, #B, every operator and
// nested groups. They stay within what the
// language accepts: a sign only at the start of an expression or a group,
// #B at most once in an expression (so on both sides of a comparison, or in
// both expressions of a statement). Conditions always read at least one
// variable or #B, so they are compiled to code; constant conditions, which
// the compiler decides itself, use only what a constant operand may contain.
#pragma once

#include <random>
#include <string>
#include <utility>

class RandomExpressions {
 public:
  explicit RandomExpressions(std::mt19937& random) : random_(random) {}

  std::string expression();
  // "left comparison right", reading at least one variable or #B.
  std::string condition();
  // The two expressions of a statement that takes two values.
  std::pair<std::string, std::string> twoExpressions();
  // A condition of literals only, without groups and forms.
  std::string constantCondition();

 private:
  int below(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
  bool chance(int percent) { return below(100) < percent; }

  std::string side();
  std::string expression(int depth);
  std::string chain(int depth);
  std::string operand(int depth);
  std::string variable();
  std::string valueSource();
  std::string character();
  std::string literal();
  std::string chainOperator();
  std::string constantExpression();

  std::mt19937& random_;
  bool registerBUsed_ = false;
  bool runTimeValueUsed_ = false;
};
