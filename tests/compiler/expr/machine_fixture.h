// Compiles a whole program with the in-process compiler and runs the code of
// its own statements on the machine model, for the tests that hold the
// compiled code against what the program means.
//
// The programs name their variables by definitions; `kVariableDefinitions`
// gives the ones the expression tests use: X, Y, Z, W are the variables 8 to
// 11, R (the target) is 12, #13 is used by number, and the constant KONST is
// 300. `kLaterDefinitions` defines LATER as 1234 behind the code, so that it
// reaches the code through the second pass. The value sources SEC, MIN,
// RND, PORT and TRIS read what the state's `sources` hold.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cp852.h"
#include "tests/compiler/expr/expression_evaluator.h"
#include "tests/compiler/expr/machine_model.h"
#include "tests/compiler/program_fixture.h"

inline constexpr std::string_view kVariableDefinitions = "@X=#8\n@Y=#9\n@Z=#10\n@W=#11\n@R=#12\n@KONST=300\n";
inline constexpr std::string_view kLaterDefinitions = "\n@LATER=1234";
inline constexpr int kTarget = 12;
// The value sources the expression tests read, with their load codes.
inline constexpr std::pair<std::string_view, int> kValueSources[] = {
    {"SEC", 27}, {"MIN", 28}, {"RND", 31}, {"PORT", 33}, {"TRIS", 59}};

// The names the direct evaluator knows, with the values of `state`.
inline EvaluationInput evaluationInput(const MachineState& state) {
  EvaluationInput input;
  input.variableNumbers = {{"X", 8}, {"Y", 9}, {"Z", 10}, {"W", 11}, {"R", 12}};
  input.constants = {{"KONST", 300}, {"LATER", 1234}};
  input.variables = state.variables;
  input.b = state.b;
  for (const auto& [name, code] : kValueSources) {
    if (auto found = state.sources.find(code); found != state.sources.end())
      input.sources[std::string(name)] = found->second;
  }
  return input;
}

// The bytes as decimal numbers separated by blanks.
inline std::string bytesText(const std::vector<int>& bytes) {
  std::string text;
  for (int b : bytes) text += (text.empty() ? "" : " ") + std::to_string(b);
  return text;
}

struct ModelRun {
  bool compiled = false;
  std::string message;  // the compile error (UTF-8) when not compiled
  MachineCode code;     // the program's own code at its address
  int listedDepth = 0;  // the greatest "(SP+n)" of the listing, 0 without one
  MachineRun run;
};

// Compiles `source`, with `otherFiles` (name, UTF-8 text with "\n" between
// lines) beside it, and, when it compiles, runs its own code from `start`.
inline ModelRun compileAndRun(std::string_view source, const MachineState& start,
                              const std::map<std::string, std::string>& otherFiles = {}) {
  ProgramFixture fixture;
  for (const auto& [name, text] : otherFiles) fixture.files.files[name] = cp852::fromUtf8(ProgramFixture::asFile(text));
  fixture.compile(source);
  ModelRun result;
  result.compiled = fixture.outcome.kind == CompileOutcome::Kind::Success;
  if (!result.compiled) {
    result.message = fixture.message();
    return result;
  }
  result.code.bytes = fixture.userCode();
  result.code.origin = fixture.ctx->code.blocks.entries[1].start + static_cast<unsigned>(kPrologueBytes);
  // A long code line goes on in lines that begin with a TAB; joined, the
  // depth marks are whole again.
  std::string listing;
  for (const std::string& line : fixture.listing()) listing += line.substr(line.starts_with('\t') ? 1 : 0);
  for (std::size_t mark = listing.find("(SP+"); mark != std::string::npos; mark = listing.find("(SP+", mark + 1)) {
    result.listedDepth = std::max(result.listedDepth, std::atoi(listing.c_str() + mark + 4));
  }
  result.run = runMachine(result.code, start);
  return result;
}
