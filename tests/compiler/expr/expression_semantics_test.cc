// The compiled code of expressions and conditions, run on the machine model,
// against the direct evaluation of their text: a table of cases, and a fixed
// random sample in every test run with a longer one on demand (`make
// semantics`, or TOVAK_SEMANTICS_CASES and TOVAK_SEMANTICS_SEED). #B is the
// value #B holds when the statement begins, in each of its expressions.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/compiler/expr/machine_fixture.h"
#include "tests/compiler/expr/random_expressions.h"

namespace {

constexpr std::string_view kRegisterBRefused = "registr #B takto nelze použít!";

// What one compiled statement computed on the model against what its text
// means.
struct Mismatch {
  std::string kind;       // "value", "refused: <message>", "fault", "stack", "depth"
  std::string statement;  // the statement as compiled
  std::string state;      // the values it started from
  std::string bytes;
  std::string model;
  std::string direct;
};

std::string describe(const Mismatch& m) {
  return m.kind + ": " + m.statement + "   [" + m.state + "]\n   bytes " + m.bytes + "\n   model " + m.model +
         ", direct " + m.direct;
}

std::string stateText(const MachineState& s) {
  return "X=" + std::to_string(s.variables[8]) + " Y=" + std::to_string(s.variables[9]) +
         " Z=" + std::to_string(s.variables[10]) + " W=" + std::to_string(s.variables[11]) +
         " #13=" + std::to_string(s.variables[13]) + " #B=" + std::to_string(s.b);
}

// The greatest depth of parentheses at which "#B" stands in `text`; -1
// without one.
int registerBDepth(std::string_view text) {
  int depth = 0;
  int found = -1;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '(') ++depth;
    if (text[k] == ')') --depth;
    if (text.substr(k, 2) == "#B" && depth > found) found = depth;
  }
  return found;
}

// The compiler may refuse #B inside a group: how to compile it there is
// open. Everywhere else #B must compile.
bool mayRefuse(const std::string& statement, const std::string& message) {
  return message == kRegisterBRefused && registerBDepth(statement) > 0;
}

class Semantics {
 public:
  int tooLong = 0;   // refused as longer than the token list holds
  int declined = 0;  // #B in a group, refused
  int programs = 0;

  // R=expression: R must end with the expression's value.
  std::vector<Mismatch> assignment(const std::string& expression, MachineState start) {
    const Evaluation direct = evaluateExpression(expression, evaluationInput(start));
    EXPECT_TRUE(direct.ok) << expression << ": " << direct.error;
    start.variables[kTarget] = static_cast<std::uint16_t>(~direct.value);
    std::vector<Mismatch> found;
    check("R=" + expression, start, direct.value, direct.value, found);
    return found;
  }

  // The condition with a jump to a label and with a statement after THEN:
  // R (0 before) ends as 1 when the jump is not taken, or when the statement
  // runs.
  std::vector<Mismatch> condition(const std::string& condition, MachineState start) {
    const Evaluation direct = evaluateCondition(condition, evaluationInput(start));
    EXPECT_TRUE(direct.ok) << condition << ": " << direct.error;
    start.variables[kTarget] = 0;
    std::vector<Mismatch> found;
    check("IF " + condition + " THEN GOTO L\nR=1\nL:NOP", start, direct.value ? 0 : 1, direct.value, found);
    check("IF " + condition + " THEN R=1\nNOP", start, direct.value, direct.value, found);
    return found;
  }

  // A statement of two expressions, the second behind the first one's push
  // (DISPL(a,b) shows b in #B and a in #A) or behind its exchange (the port
  // wait PAUSE 1,b,a runs with b in #B and a in #A).
  std::vector<Mismatch> twoValues(bool pushed, const std::string& first, const std::string& second,
                                  const MachineState& start) {
    const EvaluationInput input = evaluationInput(start);
    const Evaluation a = evaluateExpression(pushed ? first : second, input);
    const Evaluation b = evaluateExpression(pushed ? second : first, input);
    EXPECT_TRUE(a.ok && b.ok) << first << ", " << second << ": " << a.error << b.error;
    const std::string effect =
        std::string(pushed ? "display" : "wait") + " B=" + std::to_string(b.value) + " A=" + std::to_string(a.value);
    std::vector<Mismatch> found;
    check((pushed ? "DISPL(" : "PAUSE 1,") + first + "," + second + (pushed ? ")" : ""), start, effect, found);
    return found;
  }

 private:
  // R must end as `expected`.
  void check(const std::string& statements, const MachineState& start, std::uint16_t expected, std::uint16_t meaning,
             std::vector<Mismatch>& found) {
    check(statements, start, std::to_string(expected), std::to_string(meaning), false, found);
  }

  // The run's last outside effect must be `effect`.
  void check(const std::string& statements, const MachineState& start, const std::string& effect,
             std::vector<Mismatch>& found) {
    check(statements, start, effect, effect, true, found);
  }

  void check(const std::string& statements, const MachineState& start, const std::string& expected,
             const std::string& meaning, bool byEffect, std::vector<Mismatch>& found) {
    ++programs;
    const std::string source = std::string(kVariableDefinitions) + statements + std::string(kLaterDefinitions);
    const ModelRun result = compileAndRun(source, start);
    Mismatch m{"", statements, stateText(start), "", "", meaning};
    if (!result.compiled) {
      if (result.message == "příliš dlouhý tvar") {
        ++tooLong;
      } else if (mayRefuse(statements, result.message)) {
        ++declined;
      } else {
        m.kind = "refused: " + result.message;
        found.push_back(m);
      }
      return;
    }
    m.bytes = bytesText(result.code.bytes);
    const MachineRun& run = result.run;
    const std::string got = !byEffect             ? std::to_string(run.state.variables[kTarget])
                            : run.effects.empty() ? ""
                                                  : run.effects.back();
    if (!run.finished) {
      m.kind = "fault";
      m.model = run.fault;
    } else if (got != expected) {
      m.kind = "value";
      m.model = got;
      m.direct = expected;
    } else if (!run.state.stack.empty()) {
      m.kind = "stack";
      m.model = std::to_string(run.state.stack.size()) + " left";
      m.direct = "0 left";
    } else if (static_cast<int>(run.maxDepth) != result.listedDepth) {
      m.kind = "depth";
      m.model = "SP+" + std::to_string(run.maxDepth);
      m.direct = "listed SP+" + std::to_string(result.listedDepth);
    } else {
      return;
    }
    found.push_back(m);
  }
};

std::uint16_t randomValue(std::mt19937& random) {
  static const std::uint16_t kEdges[] = {0, 1, 2, 3, 4, 5, 6, 7, 255, 256, 32767, 32768, 65534, 65535};
  switch (random() % 4) {
    case 0:
      return kEdges[random() % (sizeof kEdges / sizeof kEdges[0])];
    case 1:
      return static_cast<std::uint16_t>(random() % 16);
    default:
      return static_cast<std::uint16_t>(random());
  }
}

void readRandomSources(MachineState& state, std::mt19937& random) {
  for (const auto& [name, code] : kValueSources) state.sources[code] = randomValue(random);
}

MachineState randomState(std::mt19937& random) {
  MachineState state;
  for (int n = 8; n <= 13; ++n) state.variables[static_cast<std::size_t>(n)] = randomValue(random);
  readRandomSources(state, random);
  state.a = randomValue(random);
  state.b = randomValue(random);
  return state;
}

// Values that every table case runs from: X times Y around the edges of
// the comparisons, then a fixed random sample.
std::vector<MachineState> tableStates() {
  std::vector<MachineState> states;
  std::mt19937 random(1);
  for (std::uint16_t y : {0, 1, 4, 5, 6, 7, 65534, 65535}) {
    MachineState s;
    s.variables[8] = 1;
    s.variables[9] = y;
    s.b = static_cast<std::uint16_t>(y * 3 + 1);
    readRandomSources(s, random);
    states.push_back(s);
  }
  for (int k = 0; k < 24; ++k) states.push_back(randomState(random));
  return states;
}

struct TableCase {
  const char* statement;  // "R=expression", "IF condition", "DISPL(a,b)" or "PAUSE 1,b,a"
  const char* bytes;      // the code of the statement, where it is fixed; "" to check the values only
};

// The two expressions of DISPL(a,b) or PAUSE 1,b,a, which hold no comma.
std::pair<std::string, std::string> twoExpressions(const std::string& statement, std::size_t from, std::size_t end) {
  const std::string inside = statement.substr(from, end - from);
  const std::size_t comma = inside.find(',');
  return {inside.substr(0, comma), inside.substr(comma + 1)};
}

std::vector<Mismatch> runCase(Semantics& semantics, const std::string& statement, const MachineState& state) {
  if (statement.starts_with("IF ")) return semantics.condition(statement.substr(3), state);
  if (statement.starts_with("DISPL(")) {
    const auto [first, second] = twoExpressions(statement, 6, statement.size() - 1);
    return semantics.twoValues(true, first, second, state);
  }
  if (statement.starts_with("PAUSE 1,")) {
    const auto [first, second] = twoExpressions(statement, 8, statement.size());
    return semantics.twoValues(false, first, second, state);
  }
  return semantics.assignment(statement.substr(2), state);
}

// What is wrong with the case: its bytes, or its value from some state.
std::string problemOf(const TableCase& c) {
  const std::string statement = c.statement;
  if (*c.bytes != '\0') {
    const ModelRun result = compileAndRun(std::string(kVariableDefinitions) + statement, MachineState{});
    if (!result.compiled) return "refused: " + result.message;
    if (bytesText(result.code.bytes) != c.bytes) return "bytes " + bytesText(result.code.bytes);
  }
  Semantics semantics;
  for (const MachineState& state : tableStates()) {
    const std::vector<Mismatch> found = runCase(semantics, statement, state);
    if (!found.empty()) return describe(found.front());
  }
  return "";
}

std::string repeated(const std::string& first, const std::string& more, int times) {
  std::string text = first;
  for (int k = 0; k < times; ++k) text += more;
  return text;
}

TEST(ExpressionSemantics, Cases) {
  const std::string sum15 = repeated("R=X", "+X", 14);
  const std::string sum15Bytes = repeated("200 136", " 21", 14) + " 236";
  const TableCase cases[] = {
      // The repeated #A load goes each time it follows a removed one.
      {"R=X-Y-Y-Y", "200 137 22 22 22 236"},
      {sum15.c_str(), sum15Bytes.c_str()},
      {"R=X+Y+Y", "200 137 21 21 236"},
      // Constant loads are joined until nothing more joins, by value.
      {"R=5 OR 3 OR 8", "48 15 236"},
      {"R=6 XOR 3 XOR 1", "48 4 236"},
      {"R=5 AND 3 AND 1", "48 1 236"},
      {"R=5 AND 3", "48 1 236"},
      {"R=(1+2) AND 4", ""},
      {"R=X+1+2", "200 49 3 21 236"},
      // #B is the value #B holds before the statement, wherever it stands.
      {"R=X*Y*#B", ""},
      {"R=(X+Y)*#B", ""},
      {"R=X/Y/#B", ""},
      {"R=(LO(Y)+LO(Z))+#B", ""},
      {"R=#B+X", "136 21 236"},
      {"R=X-#B", "136 52 22 236"},
      {"R=X*Y-#B", ""},
      {"R=#B*(X+Y)", ""},
      {"R=NOT #B", ""},
      {"R=X+NOT #B", ""},
      // ... in every expression of the statement: on either side of a
      // comparison, and behind the push or the exchange that keeps the value
      // of an earlier expression.
      {"IF #B+X<Y*Z", ""},
      {"IF X*Y*#B<Z", ""},
      {"IF (X+Y)*#B<Z", ""},
      {"IF NOT #B+X<Y*Z", ""},
      {"IF #B<X*Y", ""},
      {"IF X*Y<#B+Z", ""},
      {"IF #B+X<#B*Y", ""},
      {"IF #B+1<#B", ""},
      {"IF NOT #B+1<#B", ""},
      {"IF 5<#B", ""},
      {"IF -#B>=5", ""},
      {"DISPL(X*Y,#B+Z)", ""},
      {"DISPL(-X,#B)", ""},
      {"DISPL(#B+1,X-#B)", ""},
      {"DISPL(X,#B+Y)", "137 21 136 5 0"},
      {"DISPL(X,#B)", "136 5 0"},
      {"PAUSE 1,#B,Z", ""},
      {"PAUSE 1,NOT #B,Z", ""},
      {"PAUSE 1,#B+X,Z*W", ""},
      // A value waiting while two parts are combined by an exchange.
      {"R=X*Z+(HI(W)+HI(Y))", ""},
      {"R=X*Y+(-Z)+(-W)", ""},
      {"R=LO(X)+LO(Y)", "50 0 50 66 21 236"},
      {"R=X*Y+Z*W", "200 137 16 44 202 139 16 46 21 236"},
      // A constant on the left of a comparison moves up by one, except
      // where it cannot.
      {"IF 5<X*Y", ""},
      {"IF 5>=X*Y", ""},
      {"IF 65535<X*Y", ""},
      {"IF 65535>=X*Y", ""},
      {"IF 0<X*Y", ""},
      {"IF X*Y<5", ""},
      {"IF 5>X*Y", ""},
      {"IF X<Y", ""},
  };
  for (const TableCase& c : cases) EXPECT_EQ(problemOf(c), "") << c.statement;
}

unsigned fromEnvironment(const char* name, unsigned fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : fallback;
}

TEST(ExpressionSemantics, RandomExpressionsComputeWhatTheyMean) {
  const unsigned seed = fromEnvironment("TOVAK_SEMANTICS_SEED", 9);
  const unsigned cases = fromEnvironment("TOVAK_SEMANTICS_CASES", 5000);
  std::mt19937 random(seed);
  RandomExpressions expressions(random);
  Semantics semantics;
  std::vector<Mismatch> mismatches;
  for (unsigned k = 0; k < cases; ++k) {
    const unsigned pick = k % 10;
    std::vector<Mismatch> found;
    if (pick < 5) {
      const std::string text = expressions.expression();
      found = semantics.assignment(text, randomState(random));
    } else if (pick < 8) {
      const std::string text = expressions.condition();
      found = semantics.condition(text, randomState(random));
    } else if (pick == 8) {
      const auto [first, second] = expressions.twoExpressions();
      found = semantics.twoValues(k % 20 < 10, first, second, randomState(random));
    } else {
      found = semantics.condition(expressions.constantCondition(), randomState(random));
    }
    mismatches.insert(mismatches.end(), found.begin(), found.end());
  }
  std::cout << "seed " << seed << ", " << cases << " cases, " << semantics.programs << " programs, "
            << semantics.tooLong << " too long, " << semantics.declined << " with #B in a group refused, "
            << mismatches.size() << " mismatches\n";
  for (std::size_t k = 0; k < mismatches.size() && k < 50; ++k) ADD_FAILURE() << describe(mismatches[k]);
}

}  // namespace
