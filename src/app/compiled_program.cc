/*
 * Copies what the link code needs out of the compiler's tables into lists of its own. The block
 * and trace tables count from 1, the lists made here from 0.
 */
#include "app/compiled_program.h"

DownloadPlan downloadPlanOf(const CompiledProgram& compiled) {
  DownloadPlan plan;
  // Block k goes to slot k - 1, so block 1 becomes plan.blocks[0] and entry 0 is never read.
  for (int k = 1; k <= BlockTable::kMaxBlocks; ++k) {
    const Block& block = compiled.blocks.entries[static_cast<std::size_t>(k)];
    plan.blocks[static_cast<std::size_t>(k - 1)] = {block.start, block.end, block.send, block.sum};
  }
  plan.firstStatementIsData = compiled.firstStatementIsData;
  return plan;
}

bool hasStepping(const CompiledProgram& compiled) { return compiled.steppingRequested; }

std::vector<SteppingPoint> steppingPointsOf(const CompiledProgram& compiled) {
  std::vector<SteppingPoint> points;
  if (!hasStepping(compiled)) return points;
  const TraceTable& trace = compiled.trace;
  // The count is also the last index; a count of 0 gives an empty list.
  for (int i = 1; i <= trace.count; ++i) {
    const TraceEntry& entry = trace.entries[static_cast<std::size_t>(i)];
    points.push_back({entry.address, entry.line});
  }
  return points;
}

std::vector<ShortStr> watchNamesOf(const CompiledProgram& compiled) {
  std::vector<ShortStr> names;
  const VariableTable& variables = compiled.names.variables;
  // The bound is tested first, so isNamed() is never asked about slot kCount.
  for (int k = VariableTable::kFirstFree; k < VariableTable::kCount && variables.isNamed(k); ++k) {
    names.emplace_back(variables.name(k));
  }
  return names;
}
