// The compiled code of expressions and conditions, run on the machine model,
// against the direct evaluation of their text: a table of cases, and a fixed
// random sample in every test run with a longer one on demand (`make
// semantics`, or TOVAK_SEMANTICS_CASES and TOVAK_SEMANTICS_SEED).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/expr/known_faults.h"
#include "tests/expr/machine_fixture.h"
#include "tests/expr/random_expressions.h"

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

 private:
  void check(const std::string& statements, const MachineState& start, std::uint16_t expected, std::uint16_t meaning,
             std::vector<Mismatch>& found) {
    ++programs;
    const std::string source = std::string(kVariableDefinitions) + statements + std::string(kLaterDefinitions);
    const ModelRun result = compileAndRun(source, start);
    Mismatch m{"", statements, stateText(start), "", "", std::to_string(meaning)};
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
    const std::uint16_t got = run.state.variables[kTarget];
    if (!run.finished) {
      m.kind = "fault";
      m.model = run.fault;
    } else if (got != expected) {
      m.kind = "value";
      m.model = std::to_string(got);
      m.direct = std::to_string(expected);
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

// The parts of a statement as the tests write them: the expression of
// "R=...", or the two operands of "IF ... THEN ...".
struct StatementParts {
  bool condition = false;
  std::string left;  // the expression, for an assignment
  std::string comparison;
  std::string right;
};

StatementParts partsOf(const std::string& statement) {
  StatementParts parts;
  if (!statement.starts_with("IF ")) {
    parts.left = statement.substr(2, statement.find('\n') - 2);
    return parts;
  }
  parts.condition = true;
  const std::string text = statement.substr(3, statement.find(" THEN") - 3);
  std::size_t at = std::string::npos;
  for (const char* op : {"<>", ">=", "<="}) {
    if (at == std::string::npos && (at = text.find(op)) != std::string::npos) parts.comparison = op;
  }
  for (const char* op : {">", "=", "<"}) {
    if (at == std::string::npos && (at = text.find(op)) != std::string::npos) parts.comparison = op;
  }
  parts.left = text.substr(0, at);
  parts.right = text.substr(at + parts.comparison.size());
  return parts;
}

std::string trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// A group or a chain operator outside every group: a part of the
// expression that is computed before the plain operands are used.
bool hasComputedPart(std::string_view expression) {
  int depth = 0;
  for (std::size_t k = 0; k < expression.size(); ++k) {
    const char c = expression[k];
    if (c == '(') {
      const bool form = k >= 2 && (expression.substr(k - 2, 2) == "LO" || expression.substr(k - 2, 2) == "HI");
      if (depth == 0 && !form) return true;
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (depth == 0 && std::string_view("*/&|^").find(c) != std::string_view::npos) {
      return true;
    }
  }
  for (const char* word : {" MOD ", " AND ", " OR ", " XOR "}) {
    if (expression.find(word) != std::string_view::npos) return true;
  }
  return false;
}

bool registerBAfterComputedPart(const std::string& expression) {
  const std::string text = trimmed(expression);
  const std::size_t first = text.find_first_not_of("+-");
  return registerBDepth(text) == 0 && text.compare(first, 2, "#B") != 0 && hasComputedPart(text);
}

bool isDecimal(std::string text) {
  text = trimmed(text);
  if (text.starts_with('+')) text = trimmed(text.substr(1));
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The operands of one range of an expression (the whole, or the inside of
// a group). Groups and LO/HI forms are computed into #B alone, without a
// load into #A, so where one stands beside another operand of its range the
// code may combine them by an exchange. Counts `operands` over all ranges.
struct RangeScan {
  int operands = 0;
  bool exchangeInRange = false;
};

// Scans `text` from `pos` up to the ")" that closes the range (or the end)
// and leaves pos on it.
void scanRange(std::string_view text, std::size_t& pos, RangeScan& scan) {
  int registerOnly = 0;
  int inRange = 0;
  while (pos < text.size() && text[pos] != ')') {
    if (text.substr(pos).starts_with("NOT ")) pos += 4;
    const std::string_view word = text.substr(pos);
    if (word.starts_with("LO(") || word.starts_with("HI(")) {
      ++scan.operands;
      ++registerOnly;
      ++inRange;
      pos = text.find(')', pos) + 1;
    } else if (word.starts_with("NOT(") || word.starts_with("(")) {
      ++registerOnly;
      ++inRange;
      pos += word.starts_with("(") ? 1 : 4;
      scanRange(text, pos, scan);
      ++pos;
    } else if (std::isalnum(static_cast<unsigned char>(word[0])) ||
               std::string_view("#$%\"").find(word[0]) != std::string_view::npos) {
      ++scan.operands;
      ++inRange;
      pos = word[0] == '"' ? text.find('"', pos + 1) + 1 : pos + 1;
      while (pos < text.size() && (std::isalnum(static_cast<unsigned char>(text[pos])) || text[pos] == '#')) ++pos;
    } else {
      ++pos;  // an operator, a sign or a blank
    }
  }
  if (registerOnly >= 1 && inRange >= 2) scan.exchangeInRange = true;
}

// A group or a form combined with another operand of its range while a
// further value waits (in #B or pushed): the exchange between the two is
// taken for a push-pop pair that leaves #A alone.
bool exchangeInPushPair(const std::string& statement, const StatementParts& parts) {
  RangeScan scan;
  for (const std::string& side : {parts.left, parts.right}) {
    for (std::size_t pos = 0; pos < side.size(); ++pos) scanRange(side, pos, scan);
  }
  return scan.exchangeInRange && (scan.operands >= 3 || parts.condition || statement.find("#B") != std::string::npos);
}

// The unmended fault whose features a mismatching statement shows, or kNone.
KnownFault explainedBy(const std::string& statement) {
  const StatementParts parts = partsOf(statement);
  if (parts.condition && parts.left.find("#B") != std::string::npos) return KnownFault::kRegisterBInConditionLeft;
  if (statement.find("NOT #B") != std::string::npos) return KnownFault::kNotOfRegisterBLost;
  if (registerBAfterComputedPart(parts.left) || registerBAfterComputedPart(parts.right)) {
    return KnownFault::kRegisterBAfterComputedPart;
  }
  if (parts.condition && (parts.comparison == "<" || parts.comparison == ">=") && isDecimal(parts.left)) {
    return KnownFault::kConditionConstantMovedDown;
  }
  if (exchangeInPushPair(statement, parts)) return KnownFault::kExchangeInPushPair;
  return KnownFault::kNone;
}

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

MachineState randomState(std::mt19937& random) {
  MachineState state;
  for (int n = 8; n <= 13; ++n) state.variables[static_cast<std::size_t>(n)] = randomValue(random);
  state.a = randomValue(random);
  state.b = randomValue(random);
  return state;
}

// Values that every table case runs from: X times Y around the edges of
// the comparisons, then a fixed random sample.
std::vector<MachineState> tableStates() {
  std::vector<MachineState> states;
  for (std::uint16_t y : {0, 1, 4, 5, 6, 7, 65534, 65535}) {
    MachineState s;
    s.variables[8] = 1;
    s.variables[9] = y;
    s.b = static_cast<std::uint16_t>(y * 3 + 1);
    states.push_back(s);
  }
  std::mt19937 random(1);
  for (int k = 0; k < 24; ++k) states.push_back(randomState(random));
  return states;
}

struct TableCase {
  const char* statement;  // "R=expression" or "IF condition"
  const char* bytes;      // the code of "R=...", where it is fixed; "" to check the values only
  KnownFault fault = KnownFault::kNone;
};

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
    const std::vector<Mismatch> found = statement.starts_with("IF ") ? semantics.condition(statement.substr(3), state)
                                                                     : semantics.assignment(statement.substr(2), state);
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
      {"R=X-Y-Y-Y", "200 137 22 22 22 236", KnownFault::kRepeatedLoadSkipsTwo},
      {sum15.c_str(), sum15Bytes.c_str(), KnownFault::kRepeatedLoadSkipsTwo},
      {"R=X+Y+Y", "200 137 21 21 236"},
      // Constant loads are joined until nothing more joins, by value.
      {"R=5 OR 3 OR 8", "48 15 236", KnownFault::kConstantsFoldedOnce},
      {"R=6 XOR 3 XOR 1", "48 4 236", KnownFault::kConstantsFoldedOnce},
      {"R=5 AND 3 AND 1", "48 1 236", KnownFault::kConstantsFoldedOnce},
      {"R=5 AND 3", "48 1 236"},
      {"R=(1+2) AND 4", ""},
      {"R=X+1+2", "200 49 3 21 236"},
      // #B is the value #B holds before the statement, wherever it stands.
      {"R=X*Y*#B", "", KnownFault::kRegisterBAfterComputedPart},
      {"R=(X+Y)*#B", "", KnownFault::kRegisterBAfterComputedPart},
      {"R=X/Y/#B", "", KnownFault::kRegisterBAfterComputedPart},
      {"R=(LO(Y)+LO(Z))+#B", "", KnownFault::kRegisterBAfterComputedPart},
      {"R=#B+X", "136 21 236"},
      {"R=X-#B", "136 52 22 236"},
      {"R=X*Y-#B", ""},
      {"R=#B*(X+Y)", ""},
      {"R=NOT #B", "", KnownFault::kNotOfRegisterBLost},
      {"R=X+NOT #B", "", KnownFault::kNotOfRegisterBLost},
      {"IF #B+X<Y*Z", "", KnownFault::kRegisterBInConditionLeft},
      {"IF #B<X*Y", ""},
      // A value waiting while two parts are combined by an exchange.
      {"R=X*Z+(HI(W)+HI(Y))", "", KnownFault::kExchangeInPushPair},
      {"R=X*Y+(-Z)+(-W)", "", KnownFault::kExchangeInPushPair},
      {"R=LO(X)+LO(Y)", "50 0 50 66 21 236"},
      {"R=X*Y+Z*W", "200 137 16 44 202 139 16 46 21 236"},
      // A constant on the left of a comparison moves up by one, except
      // where it cannot.
      {"IF 5<X*Y", "", KnownFault::kConditionConstantMovedDown},
      {"IF 5>=X*Y", "", KnownFault::kConditionConstantMovedDown},
      {"IF 65535<X*Y", "", KnownFault::kConditionConstantMovedDown},
      {"IF 65535>=X*Y", "", KnownFault::kConditionConstantMovedDown},
      {"IF 0<X*Y", ""},
      {"IF X*Y<5", ""},
      {"IF 5>X*Y", ""},
      {"IF X<Y", ""},
  };
  for (const TableCase& c : cases) expectHolds(c.fault, c.statement, problemOf(c));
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
  std::vector<Mismatch> unexplained;
  std::map<KnownFault, std::vector<Mismatch>> known;
  for (unsigned k = 0; k < cases; ++k) {
    const unsigned pick = k % 10;
    std::vector<Mismatch> found;
    if (pick < 6) {
      const std::string text = expressions.expression();
      found = semantics.assignment(text, randomState(random));
    } else {
      const std::string text = pick < 9 ? expressions.condition() : expressions.constantCondition();
      found = semantics.condition(text, randomState(random));
    }
    for (const Mismatch& m : found) {
      const KnownFault fault = explainedBy(m.statement);
      (unmended(fault) ? known[fault] : unexplained).push_back(m);
    }
  }
  std::cout << "seed " << seed << ", " << cases << " cases, " << semantics.programs << " programs, "
            << semantics.tooLong << " too long, " << semantics.declined << " with #B in a group refused, "
            << unexplained.size() << " mismatches\n";
  for (const auto& [fault, mismatches] : known) {
    std::cout << "[ known    ] " << faultName(fault) << ": " << mismatches.size() << " mismatches, the shortest:\n"
              << describe(*std::min_element(mismatches.begin(), mismatches.end(),
                                            [](auto& a, auto& b) { return a.statement.size() < b.statement.size(); }))
              << "\n";
  }
  for (std::size_t k = 0; k < unexplained.size() && k < 50; ++k) ADD_FAILURE() << describe(unexplained[k]);
}

}  // namespace
