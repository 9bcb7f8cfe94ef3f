// A fresh compile context over an in-memory directory and a stopped clock,
// set up as the second run of pass 1 (code, listing and reference files
// open), for the tests of the names, expression and code image stages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/compile_context.h"
#include "compiler/names/instruction_table.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/memory_files.h"

struct ContextFixture {
  InstructionTable table;
  MemoryFiles files;
  FakeClock clock;
  CompileObserver observer;
  CompileContext ctx{table, files, clock, observer};

  explicit ContextFixture(bool prePass = false) { startRun(prePass); }

  void startRun(bool prePass) {
    ctx.driver.PrePass = prePass;
    ctx.CompileError.clear();
    ctx.names.resetForRun(prePass);
    ctx.code.resetForRun(prePass);
    ctx.expr.resetForRun(prePass);
    ctx.work = WorkFiles{};
    ctx.work.code.open = !prePass;
    ctx.work.listing.open = !prePass;
    ctx.work.references.open = true;
  }

  // Starts a statement: its text, and a statement end column for errors.
  void statement(std::string_view text) {
    ctx.statement.text = text;
    ctx.statement.statementAddress = ctx.code.RunAddress;
    ctx.code.ListingCodes.clear();
    ctx.expr.resetForStatement();
  }

  // Every byte stored so far, in address order of the code stream.
  std::vector<int> bytes() {
    std::vector<int> out;
    for (unsigned char b : ctx.work.code.bytes) out.push_back(b);
    for (int k = 0; k < ctx.code.windowFill(); ++k) out.push_back(ctx.code.window[static_cast<std::size_t>(k)]);
    return out;
  }

  // The reference records so far, one line each: the operand and the six
  // numbers, comma-separated.
  std::string references() const {
    std::string out;
    const ReferenceFile& file = ctx.work.references;
    for (std::size_t k = 0; k < file.size(); ++k) {
      const ReferenceRecord r = file[k];
      out += std::string(r.operand);
      for (unsigned n : {r.address, r.listingLine, r.listingColumn, r.editorLine, r.statementEnd, r.sourceLine}) {
        out += ',' + std::to_string(n);
      }
      out += "\r\n";
    }
    return out;
  }

  std::string error() const { return ctx.CompileError.str(); }
};
