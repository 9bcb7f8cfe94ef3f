#include "compiler/expr/expression.h"

#include <gtest/gtest.h>

#include "../context_fixture.h"
#include "compiler/names/names.h"
#include "platform/cp852.h"

namespace {

// X, Y, Z, W are the variables 8 to 11, KONST the constant 300; LATER is
// not defined.
class ExpressionTest : public ::testing::Test {
 protected:
  void prepare(ContextFixture& fx) {
    VariableTable& variables = fx.ctx.names.variables;
    variables.define(8, "X");
    variables.define(9, "Y");
    variables.define(10, "Z");
    variables.define(11, "W");
    variables.define(12, "Q");
    NameTable& names = fx.ctx.names.names;
    names.entries[7] = NameEntry{"KONST", 300, 0};
    names.nextFree = 8;
    fx.ctx.names.symbols.count = 1;
    fx.ctx.names.symbols.names[1] = "LED";
    fx.ctx.names.symbols.texts[1] = "PORT,3";
  }

  struct Result {
    std::string tokens;  // joined by ", "; the #B marker "b" emits nothing and is left out
    std::string codes;
    int depth = 0;
    std::string error;
    std::size_t end = 0;
  };

  Result compile(std::string_view text) {
    ContextFixture fx;
    prepare(fx);
    fx.statement(text);
    std::size_t pos = 1;
    // A refused expression is a result too: its error is read below.
    (void)CompileExpression(fx.ctx, text, pos);
    Result result;
    result.end = pos;
    if (fx.ctx.ok()) result.depth = OptimiseTokens(fx.ctx);
    const ExprTokens& tokens = fx.ctx.expr.tokens;
    for (int i = 1; i <= tokens.count; ++i) {
      if (tokens[i].code == 'b') continue;
      if (!result.tokens.empty()) result.tokens += ", ";
      result.tokens += tokens.written(i).str();
    }
    if (fx.ctx.ok()) (void)EmitTokens(fx.ctx);
    result.codes = fx.ctx.code.ListingCodes.str();
    result.error = fx.error();
    references = fx.references();
    return result;
  }

  std::string references;
};

TEST_F(ExpressionTest, TokensAndBytes) {
  struct Case {
    const char* expression;
    const char* tokens;
    const char* codes;
    int depth;
  };
  const Case cases[] = {
      {"5", "K5", " 48 5", 0},
      {"300", "K300", " 19 44 1", 0},
      {"255", "K255", " 48 255", 0},
      {"256", "K256", " 19 0 1", 0},
      {"00255", "K00255", " 48 255", 0},
      {"65535", "K65535", " 19 255 255", 0},
      {"65536", "K65536", " 19 0 0", 0},
      {"X-00", "V 8, k00, -", " 200 49 0 22", 0},
      {"X", "V 8", " 200", 0},
      {"X+Y", "V 8, v 9, +", " 200 137 21", 0},
      {"X-5", "V 8, k5, -", " 200 49 5 22", 0},
      {"5-X", "K5, v 8, -", " 48 5 136 22", 0},
      {"X+1", "V 8, I", " 200 54", 0},
      {"X-1", "V 8, D", " 200 55", 0},
      {"X MOD Y", "V 8, v 9, M", " 200 137 15 52", 0},
      {"X**Y", "V 8, v 9, L", " 200 137 16 52", 0},
      {"X+Y*Z", "V 9, v 10, *, v 8, +", " 201 138 16 136 21", 0},
      {"X-Y*Z", "V 9, v 10, *, v 8, E, -", " 201 138 16 136 52 22", 0},
      {"X/(Y+Z)", "V 9, v 10, +, v 8, E, /", " 201 138 21 136 52 15", 0},
      {"X MOD (Y+Z)", "V 9, v 10, +, v 8, E, /, E", " 201 138 21 136 52 15 52", 0},
      {"X*Y+Z*W", "V 8, v 9, *, U, V 10, v 11, *, p, +", " 200 137 16 44 202 139 16 46 21", 1},
      {"X*Y-Z*W", "V 8, v 9, *, U, V 10, v 11, *, p, E, -", " 200 137 16 44 202 139 16 46 52 22", 1},
      {"(X+Y)*(Z+W)", "V 8, v 9, +, U, V 10, v 11, +, p, *", " 200 137 21 44 202 139 21 46 16", 1},
      {"X-Y*Z-W*X", "V 11, v 8, *, U, V 9, v 10, *, p, +, N, I, v 8, +", " 203 136 16 44 201 138 16 46 21 51 54 136 21",
       1},
      {"-X", "V 8, N, I", " 200 51 54", 0},
      {"-1", "K0, D", " 4 55", 0},
      {"NOT X", "VN8", " 200 51", 0},
      {"X+1+2", "V 8, k1+2, +", " 200 49 3 21", 0},
      {"5 AND 3", "K5 AND 3", " 48 1", 0},
      {"(X)+(Y)", "V 9, v 8, +", " 201 136 21", 0},
      {"B(X)/B(Y)", "V 8, F 5, U, V 9, F 5, p, E, /", " 200 120 44 201 120 46 52 15", 1},
      {"LO(X)+LO(Y)", "f 19,X, F 19,Y, +", " 50 0 50 66 21", 0},
      {"X-LO(Y)", "f 19,Y, V 8, -", " 50 2 200 22", 0},
      {"3-(4)", "K3-4", " 19 255 255", 0},
      {"-LO(X)-LO(Y)", "f 19,Y, F 19,X, +, N, I", " 50 2 50 64 21 51 54", 0},
      {"NOT LO(X)+LO(Y)", "fN19,X, F 19,Y, +", " 50 0 52 51 52 50 66 21", 0},
      {"X*Y-SEC", "V 8, v 9, *, E, F 0, E, -", " 200 137 16 52 27 52 22", 0},
      {"MEMSUM(X,Y)", "v 9, V 8, F 7", " 137 200 10", 0},
      {"AD(3,1,2)", "K17, F 10,3", " 48 17 34 195", 0},
      {"PIN(1,3,2)", "F 17,1,3,2", " 57 35", 0},
      {"#B+X", "v 8, +", " 136 21", 0},
      {"X-#B", "v 8, E, -", " 136 52 22", 0},
      {"KONST+X", "KKONST, v 8, +", " 19 44 1 136 21", 0},
      {"LATER+1", "KLATER+1", " 19 0 0", 0},
      // Beyond the table: the behaviours stated beside it.
      {"X AND NOT Y", "V 8, vN9, A", " 200 137 52 51 52 23", 0},
      {"NOT(X+Y)", "V 8, v 9, +, N", " 200 137 21 51", 0},
      {"X AND @3", "V 8, k8, A", " 200 49 8 23", 0},
      {"X AND @LED", "V 8, k8, A", " 200 49 8 23", 0},
      {"1+X+2", "K1+2, v 8, +", " 48 3 136 21", 0},
      {"X+\"@3\"", "V 8, k\"@3\", +", " 200 18 64 51 21", 0},
      {"NOT #12", "VN12", " 204 51", 0},
      {"NOT Q", "VN12", " 204 51", 0},
      {"#A", "E", " 52", 0},
      {"SEC", "F 0", " 27", 0},
      {"#B*X+Y*Z", "v 8, *, U, V 9, v 10, *, p, +", " 136 16 44 201 138 16 46 21", 1},
      {"B(#B)+X", "F 5, v 8, +", " 120 136 21", 0},
      {"(#B+X)*Y", "v 8, +, v 9, *", " 136 21 137 16", 0},
      {"X*Y+B(#B)", "F 5, U, V 8, v 9, *, p, +", " 120 44 200 137 16 46 21", 1},
      // A constant that is itself a sum is folded by its value: written
      // behind "3-" its text would read 3-1+2, and behind "AND" 1+(2 AND 4).
      {"3-(1+2)", "K0", " 4", 0},
      {"(1+2) AND 4", "K0", " 4", 0},
      // Folding goes on in rounds until nothing more folds.
      {"5 OR 3 OR 8", "K15", " 48 15", 0},
      {"6 XOR 3 XOR 1", "K4", " 48 4", 0},
      {"5 AND 3 AND 1", "K1", " 48 1", 0},
      {"LATER OR 3 OR 8", "KLATER OR 3, k8, O", " 19 0 0 49 8 24", 0},
      // Only the token right behind a removed repeated load stays unexamined.
      {"X-Y-Y-Y", "V 8, v 9, -, -, -", " 200 137 22 22 22", 0},
      {"X+X+X+X+X+X+X+X+X+X+X+X+X+X+X", "V 8, v 8, +, +, +, +, +, +, +, +, +, +, +, +, +, +",
       " 200 136 21 21 21 21 21 21 21 21 21 21 21 21 21 21", 0},
      {"X-Y-Z-Y", "V 8, v 9, -, v 10, -, v 9, -", " 200 137 22 138 22 137 22", 0},
      // The group computes through #A (the second load of HI( swaps the
      // registers), so X*Z waits on the stack instead of in #A.
      {"X*Z+(HI(W)+HI(Y))", "V 8, v 10, *, U, f 20,W, F 20,Y, +, p, +", " 200 138 16 44 50 7 50 67 21 46 21", 1},
      {"X*Z+(LO(W)-LO(Y))", "V 8, v 10, *, U, F 19,W, f 19,Y, -, p, +", " 200 138 16 44 50 70 50 2 22 46 21", 1},
      // #B behind other operands of its chain is pushed before they
      // overwrite it and comes back to #A where it is used: X*Y*#B.
      {"X*Y*#B", "U, V 8, v 9, *, p, *", " 44 200 137 16 46 16", 1},
      {"(X+Y)*#B", "U, V 8, v 9, +, p, *", " 44 200 137 21 46 16", 1},
      {"X/Y/#B", "U, V 8, v 9, /, p, /", " 44 200 137 15 46 15", 1},
      {"Z+X/Y MOD #B", "U, V 8, v 9, /, p, M, v 10, +", " 44 200 137 15 46 15 52 138 21", 1},
      // SEC leaves #A alone: the exchange holds #B there instead of the stack.
      {"SEC*#B", "E, F 0, *", " 52 27 16", 0},
      // NOT #B complements the value where it is: in #B, or before the push.
      {"NOT #B", "", " 51", 0},
      {"NOT #B+X", "v 8, +", " 51 136 21", 0},
      {"X*Y*NOT #B", "U, V 8, v 9, *, p, *", " 51 44 200 137 16 46 16", 1},
      {"-NOT #B", "N, I", " 51 51 54", 0},
  };
  for (const Case& c : cases) {
    Result r = compile(c.expression);
    EXPECT_EQ(r.error, "") << c.expression;
    EXPECT_EQ(r.tokens, c.tokens) << c.expression;
    EXPECT_EQ(r.codes, c.codes) << c.expression;
    EXPECT_EQ(r.depth, c.depth) << c.expression;
  }
}

TEST_F(ExpressionTest, UnknownConstantBecomesAReference) {
  compile("LATER+1");
  EXPECT_EQ(references.substr(0, 10), "LATER+1,1,");
}

TEST_F(ExpressionTest, Errors) {
  struct Case {
    const char* expression;
    std::string_view error;
  };
  const Case cases[] = {
      {"X AND @16", "chybné pořadí bitu"_cp852},
      {"X AND @Q1", "chybné pořadí bitu"_cp852},
      {"AD(3,9,1)", "chybný parametr(0;7)"_cp852},
      {"AD(3,1,8)", "chybný parametr(0;7)"_cp852},
      {"AD(3,1)", "chybí parametr(0;7)"_cp852},
      {"X+#A", "registr #A takto nelze použít!"_cp852},
      {"#B+#B", "\"#B\" nelze použít vícekrát v jednom tvaru"_cp852},
      {"X $ Y", "chybný operátor \"$\""_cp852},
      {"X+", "chybný zápis čísla"_cp852},
      {"", "schází definice"_cp852},
      {"()", "chybí definice"_cp852},
      {"(X+Y", "chybí \")\""_cp852},
      {"X+Y)", "\")\" navíc"_cp852},
      {"PIN(1,3", "schází \",\" nebo \")\""_cp852},
      {"#24", "chybný index proměnné(0;23)"_cp852},
      {"X*Y*(Z+#B)", "registr #B takto nelze použít!"_cp852},
      {"1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1", "příliš dlouhý tvar"_cp852},
      {"((((((((((((((((((((((((((((((X))))))))))))))))))))))))))))))", "příliš dlouhý tvar"_cp852},
      {"X*Y+X*Y+X*Y+X*Y+X*Y+X*Y+X*Y+X*Y", "příliš dlouhý tvar"_cp852},
  };
  for (const Case& c : cases) EXPECT_EQ(compile(c.expression).error, c.error) << c.expression;
}

// A token's written form may have 30 characters, counted with its letter,
// flag, form number and arguments; one more is refused.
TEST_F(ExpressionTest, TokensOfThirtyCharactersFit) {
  struct Case {
    std::string expression;
    bool fits;
  };
  const Case cases[] = {
      {std::string(29, '7'), true},
      {std::string(30, '7'), false},
      {"PIN(00000000001,00000000003,2)", true},
      {"PIN(000000000001,00000000003,2)", false},
  };
  for (const Case& c : cases) {
    const std::string error = compile(c.expression).error;
    EXPECT_EQ(error != "příliš dlouhý tvar"_cp852, c.fits) << c.expression << ": " << error;
  }
  // A constant appended in its written form is read back as written.
  for (const std::string& token : {"K" + std::string(29, '5'), "K" + std::string(30, '5'), std::string("E")}) {
    ContextFixture fx;
    fx.statement("");
    EXPECT_EQ(static_cast<bool>(AppendToken(fx.ctx, token)), token.size() <= 30) << token;
    if (token.size() <= 30) {
      EXPECT_EQ(fx.error(), "") << token;
      EXPECT_EQ(fx.ctx.expr.tokens.written(1), token);
    } else {
      EXPECT_EQ(fx.error(), "příliš dlouhý tvar"_cp852) << token;
    }
  }
}

TEST_F(ExpressionTest, EndsAtATopLevelComma) {
  Result r = compile("PIN(1,3,2)+X,7");
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.end, 13u);
  // A rewritten expression still hands back the position in the caller's text.
  r = compile("X+Y\\Z=1");
  EXPECT_EQ(r.codes, " 200 137 21");
  EXPECT_EQ(r.end, 4u);
  r = compile("AD(3,1,2)+X AND @3,5");
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.end, 19u);
}

}  // namespace
