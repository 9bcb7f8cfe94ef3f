// NameContext: the emit context (emit_context.h) with the name tables, the
// instruction table and the clock that the time names read.
//
// The names stage and everything above it work on this context; the tables
// are reset at the start of each run of pass 1 (names.h). The instruction
// table and the clock are borrowed and must outlive the context.
#pragma once

#include "compiler/names/names.h"
#include "compiler/shared/emit_context.h"

class Clock;
class InstructionTable;

struct NameContext : EmitContext {
  NameContext(const InstructionTable& table_, Files& files_, Clock& clock_, const SourcePlace& place_)
      : EmitContext(files_, place_), table(table_), clock(clock_) {}

  const InstructionTable& table;
  Clock& clock;
  NameTables names;
};
