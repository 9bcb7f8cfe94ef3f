// Statements around expressions (display output, port waits, data inside
// code, sections and includes) by their bytes where those are fixed, and
// otherwise by what their code does on the machine model.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/compiler/expr/machine_fixture.h"

namespace {

// "X=3 Y=4" as variables of a machine state (X to W, R are 8 to 12).
MachineState stateOf(const char* values) {
  static const std::map<std::string, int> kNumbers = {{"X", 8}, {"Y", 9}, {"Z", 10}, {"W", 11}, {"R", 12}};
  MachineState state;
  std::istringstream in{std::string(values)};
  std::string pair;
  while (in >> pair) {
    const std::size_t eq = pair.find('=');
    state.variables[static_cast<std::size_t>(kNumbers.at(pair.substr(0, eq)))] =
        static_cast<std::uint16_t>(std::stoul(pair.substr(eq + 1)));
  }
  return state;
}

// The files the cases include: one line, a file that includes it, and the
// end of a section that an including line begins.
const std::map<std::string, std::string> kIncluded = {
    {"LIB.TVX", "NOP"}, {"OUTER.TVX", "INCLUDE LIB\nNOP"}, {"TAIL.TVX", "NOP\nEND\nS:X=1\nRETURN"}};

struct StatementCase {
  const char* source;  // after the variable definitions
  const char* bytes;   // the program's own code; "" where it is not fixed
  const char* error;   // the message it is refused with; "" when it compiles
  const char* start;   // "" or the variables to run the code from ...
  const char* end;     // ... the variables it must leave ...
  const char* effect;  // ... and an effect it must have, or ""
};

std::string problemOf(const StatementCase& c) {
  const std::string source = std::string(kVariableDefinitions) + c.source;
  const ModelRun result = compileAndRun(source, stateOf(c.start), kIncluded);
  if (*c.error != '\0') return result.compiled ? "compiles" : result.message == c.error ? "" : result.message;
  if (!result.compiled) return "refused: " + result.message;
  const std::string code = bytesText(result.code.bytes);
  if (*c.bytes != '\0' && code != c.bytes) return "bytes " + code;
  if (*c.start == '\0') return "";
  const MachineRun& run = result.run;
  if (!run.finished) return run.fault + " in " + code;
  const MachineState expected = stateOf(c.end);
  for (int n = 8; n <= 12; ++n) {
    const std::size_t k = static_cast<std::size_t>(n);
    if (std::string(c.end).find("XYZWR"[n - 8]) != std::string::npos &&
        run.state.variables[k] != expected.variables[k]) {
      return "variable " + std::to_string(n) + " is " + std::to_string(run.state.variables[k]) + " in " + code;
    }
  }
  if (*c.effect != '\0' && std::find(run.effects.begin(), run.effects.end(), c.effect) == run.effects.end()) {
    std::string effects;
    for (const std::string& e : run.effects) effects += " [" + e + "]";
    return "effects" + effects + " in " + code;
  }
  return "";
}

TEST(StatementSemantics, Cases) {
  const StatementCase cases[] = {
      // Every PRINT item, after a "," as after a ";".
      {"PRINT 0;X,Y", "200 101 0 201 101 5", "", "", "", ""},
      {"PRINT X,Y", "200 101 0 201 101 5", "", "", "", ""},
      {"PRINT 0;5,6,7", "48 5 101 0 48 6 101 5 48 7 101 10", "", "", "", ""},
      {"PRINT 0;X;Y", "200 101 0 201 101 5", "", "", "", ""},
      // A number that ends on column 123 fits the display; one further does not.
      {"PRINT 118;X", "200 101 118", "", "", "", ""},
      {"PRINT 123;X", "", "zápis mimo rozsah displeje", "", "", ""},
      // The port wait runs with x in #B and y in #A.
      {"PAUSE 1,X+Y,Z", "", "", "X=3 Y=4 Z=9", "", "wait B=7 A=9"},
      {"PAUSE 1,X,Z*Y", "", "", "X=3 Y=4 Z=9", "", "wait B=3 A=36"},
      // An include line in a section that is not used must not shift the
      // lines of the run that drops it: the file's lines are dropped with it,
      // also those of a file it includes, and a section that ends inside the
      // file leaves the file's later lines compiled.
      {"BEGIN\nINCLUDE LIB\nEND\nBEGIN\nS:X=1\nRETURN\nEND\nGOSUB S", "48 1 232 43 2 115 0", "", "", "", ""},
      {"BEGIN\nINCLUDE OUTER\nEND\nBEGIN\nS:X=1\nRETURN\nEND\nGOSUB S", "48 1 232 43 2 115 0", "", "", "", ""},
      {"BEGIN\nNOP\nEND\nBEGIN\nS:X=1\nRETURN\nEND\nGOSUB S", "48 1 232 43 2 115 0", "", "", "", ""},
      {"BEGIN\nINCLUDE TAIL\nGOSUB S", "48 1 232 43 2 115 0", "", "", "", ""},
      // A dropped include is no statement: the data behind a RETURN needs no
      // jump over it.
      {"RETURN\nBEGIN\nINCLUDE LIB\nEND\nDATA 5", "43 5", "", "", "", ""},
      // The false branch of an IF before DATA goes past the data.
      {"IF X=1 THEN Y=1\nDATA 3,3\nZ=2", "", "", "X=0 Y=0", "Y=0 Z=2", ""},
      {"IF X=1 THEN Y=1\nDATA 3,3\nZ=2", "", "", "X=1 Y=0", "Y=1 Z=2", ""},
      {"IF X=1 THEN Y=1\nZ=2", "", "", "X=0 Y=0", "Y=0 Z=2", ""},
      // The jump over DATA lands on the display data that follows.
      {"X=1\nDATA 3,3\nDISPL \"A\"\nY=2", "", "", "Y=0", "X=1 Y=2", "display 65"},
      {"X=1\nDATA 3,3\nY=2", "48 1 232 1 123 0 3 3 48 2 233", "", "Y=0", "X=1 Y=2", ""},
      // Under TEMPADR the label before DATA names the data at its run
      // address: 5000 for Y=1, the jump at 5003, the data at 5006.
      {"X=0\nTEMPADR 5000\nY=1\nTAB:DATA 5,6\nZ=TAB", "4 232 48 1 233 1 144 19 5 6 19 142 19 234", "", "", "", ""},
      {"X=0\nY=1\nTAB:DATA 5,6\nZ=TAB", "4 232 48 1 233 1 125 0 5 6 48 123 234", "", "", "", ""},
  };
  for (const StatementCase& c : cases) {
    std::string lines = c.source;
    std::replace(lines.begin(), lines.end(), '\n', '/');
    EXPECT_EQ(problemOf(c), "") << lines;
  }
}

}  // namespace
