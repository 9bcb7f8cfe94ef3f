// A model of the module's expression machine, to run the code the compiler
// emits and see what it computes.
//
// The machine has two 16-bit registers, #B (where every result ends) and #A
// (the second operand), a stack of 16-bit words and 32 variables. The model
// runs the bytes of assignments, conditions and the few statements around
// them: loads, stores, the value sources without operands, the arithmetic
// and logic operations, exchange, push and pop, the jumps, display data and
// the port wait. Everything it does not
// know stops the run with a fault that names the byte, so a wrong opcode is
// as visible as a wrong value.
//
// The model is a test oracle: it is written from the language's own
// definition of every opcode, never from the compiler.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct MachineState {
  std::uint16_t a = 0;
  std::uint16_t b = 0;
  std::array<std::uint16_t, 32> variables{};
  std::vector<std::uint16_t> stack;
  // What the value sources without operands read, by their load code.
  std::map<int, std::uint16_t> sources;
};

struct MachineRun {
  // True when the code ran to its end address; otherwise `fault` says why
  // it stopped.
  bool finished = false;
  std::string fault;
  MachineState state;
  // The deepest the stack went, counted from the stack of the start state.
  std::size_t maxDepth = 0;
  // The address of every instruction executed, in order.
  std::vector<unsigned> trace;
  // What the instructions with an outside effect did, one line each:
  // "display 65 66" for display data, "wait B=3 A=7" for a port wait.
  std::vector<std::string> effects;
};

// The code to run: its bytes and the address of the first one, as the module
// would hold them. Jumps are absolute; a jump to the address just behind the
// last byte ends the run normally, a jump anywhere else outside is a fault.
struct MachineCode {
  std::vector<int> bytes;
  unsigned origin = 0;
};

// Runs `code` from its first byte until it runs off its end, faults, or has
// executed `stepLimit` instructions (a fault: the code loops).
MachineRun runMachine(const MachineCode& code, MachineState start, std::size_t stepLimit = 10000);
