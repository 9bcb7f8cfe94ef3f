#include "tests/compiler/expr/machine_model.h"

#include <optional>
#include <string>
#include <utility>

namespace {

// The state a subtraction leaves for a conditional jump right after it.
struct Comparison {
  bool borrow = false;  // the left value was below the right one
  bool zero = false;    // they were equal
};

class Machine {
 public:
  Machine(const MachineCode& code, MachineState start) : code_(code), base_(start.stack.size()) {
    run_.state = std::move(start);
  }

  MachineRun run(std::size_t stepLimit) {
    pc_ = code_.origin;
    for (std::size_t steps = 0; steps < stepLimit; ++steps) {
      if (pc_ == end()) {
        run_.finished = true;
        return std::move(run_);
      }
      run_.trace.push_back(pc_);
      if (!step()) return std::move(run_);
    }
    run_.fault = "no end after " + std::to_string(stepLimit) + " instructions";
    return std::move(run_);
  }

 private:
  unsigned end() const { return code_.origin + static_cast<unsigned>(code_.bytes.size()); }

  bool fault(const std::string& why) {
    run_.fault = why + " at " + std::to_string(pc_);
    return false;
  }

  // The byte at `address`, or nothing outside the code.
  std::optional<int> byteAt(unsigned address) const {
    if (address < code_.origin || address >= end()) return std::nullopt;
    return code_.bytes[address - code_.origin];
  }

  // Appends `count` bytes of the instruction at pc_, from its byte `from`
  // on, to `out`.
  bool operands(unsigned from, int count, std::vector<int>& out) {
    for (int k = 0; k < count; ++k) {
      std::optional<int> byte = byteAt(pc_ + from + static_cast<unsigned>(k));
      if (!byte) return fault("operand missing");
      out.push_back(*byte);
    }
    return true;
  }

  bool jump(unsigned target) {
    if (target != end() && !byteAt(target)) return fault("jump to " + std::to_string(target) + " outside the code");
    pc_ = target;
    return true;
  }

  void push(std::uint16_t value) {
    MachineState& s = run_.state;
    s.stack.push_back(value);
    if (s.stack.size() - base_ > run_.maxDepth) run_.maxDepth = s.stack.size() - base_;
  }

  bool step() {
    MachineState& s = run_.state;
    const int op = code_.bytes[pc_ - code_.origin];
    std::optional<Comparison> comparison = std::exchange(comparison_, std::nullopt);
    std::vector<int> arg;
    unsigned length = 1;
    auto withOperands = [&](int count) {
      const unsigned from = length;
      length += static_cast<unsigned>(count);
      return operands(from, count, arg);
    };
    auto word = [&] { return static_cast<std::uint16_t>(arg[0] | arg[1] << 8); };

    if (op >= 224) {
      s.variables[op - 224] = s.b;
    } else if (op >= 192) {
      s.b = s.variables[op - 192];
    } else if (op >= 128 && op < 160) {
      s.a = s.variables[op - 128];
    } else if (op >= 64 && op < 96) {
      // A conditional jump tests bit (code mod 16) of #B for the value
      // (code div 16), as the bit test conditions use it. Right after a
      // subtraction (or the decrement that stands for subtracting 1) the
      // codes of the comparisons test that subtraction instead: the
      // conditions are compiled as left minus right followed by the jump,
      // and the codes 1 and 17, 4 and 20 are each other's opposites.
      if (!withOperands(2)) return false;
      const int code = op - 64;
      bool taken = false;
      if (comparison && (code == 1 || code == 17 || code == 4 || code == 20)) {
        switch (code) {
          case 1:
            taken = comparison->borrow;
            break;
          case 17:
            taken = !comparison->borrow;
            break;
          case 4:
            taken = comparison->zero;
            break;
          default:
            taken = !comparison->zero;
            break;
        }
      } else {
        taken = ((s.b >> (code & 15)) & 1) == (code >> 4);
      }
      if (taken) return jump(word());
    } else {
      switch (op) {
        case 0:
          break;
        case 1:
          if (!withOperands(2)) return false;
          return jump(word());
        case 4:
          s.b = 0;
          break;
        case 5: {
          // Display data: a count and that many bytes; a count of 0 shows
          // the registers.
          if (!withOperands(1)) return false;
          const int count = arg[0];
          if (!withOperands(count)) return false;
          std::string shown = "display";
          if (count == 0) shown += " B=" + std::to_string(s.b) + " A=" + std::to_string(s.a);
          for (int k = 1; k <= count; ++k) shown += " " + std::to_string(arg[static_cast<std::size_t>(k)]);
          run_.effects.push_back(shown);
          break;
        }
        case 13:
        case 20:
          if (!withOperands(1)) return false;  // a pause or a sleep: no register changes
          break;
        case 15: {
          // The division leaves the remainder in #A: MOD is emitted as the
          // division followed by an exchange. A divisor of 0 is given the
          // result of a plain restoring divider: all quotient bits set and
          // the dividend as the remainder.
          const std::uint16_t dividend = s.b;
          const std::uint16_t divisor = s.a;
          s.b = divisor == 0 ? 0xFFFF : static_cast<std::uint16_t>(dividend / divisor);
          s.a = divisor == 0 ? dividend : static_cast<std::uint16_t>(dividend % divisor);
          break;
        }
        case 16: {
          // The product's high word goes to #A: the high-word operator is
          // emitted as the multiplication followed by an exchange.
          const std::uint32_t product = static_cast<std::uint32_t>(s.b) * s.a;
          s.b = static_cast<std::uint16_t>(product);
          s.a = static_cast<std::uint16_t>(product >> 16);
          break;
        }
        case 17:
        case 26:
          // A port wait runs with the port state in #B and the value it
          // waits for in #A; the model only records them.
          if (!withOperands(1)) return false;
          run_.effects.push_back("wait B=" + std::to_string(s.b) + " A=" + std::to_string(s.a));
          break;
        case 18:
          if (!withOperands(2)) return false;
          s.a = word();
          break;
        case 19:
          if (!withOperands(2)) return false;
          s.b = word();
          break;
        case 21:
          s.b = static_cast<std::uint16_t>(s.b + s.a);
          break;
        case 22:
          comparison_ = Comparison{s.b < s.a, s.b == s.a};
          s.b = static_cast<std::uint16_t>(s.b - s.a);
          break;
        case 23:
          s.b &= s.a;
          break;
        case 24:
          s.b |= s.a;
          break;
        case 25:
          s.b ^= s.a;
          break;
        case 27:    // SEC
        case 28:    // MIN
        case 31:    // RND
        case 33:    // PORT
        case 59: {  // TRIS
          const auto found = s.sources.find(op);
          if (found == s.sources.end()) return fault("no value read by source " + std::to_string(op));
          s.b = found->second;
          break;
        }
        case 44:
          push(s.b);
          break;
        case 46:
          if (s.stack.size() <= base_) return fault("pop from an empty stack");
          s.a = s.stack.back();
          s.stack.pop_back();
          break;
        case 48:
          if (!withOperands(1)) return false;
          s.b = static_cast<std::uint16_t>(arg[0]);
          break;
        case 49:
          if (!withOperands(1)) return false;
          s.a = static_cast<std::uint16_t>(arg[0]);
          break;
        case 50: {
          // The low or high byte of a variable: the operand byte is
          // 2 × variable + 48 for the low byte, one more for the high one,
          // with 64 taken off when the byte goes to #A.
          if (!withOperands(1)) return false;
          const int selector = arg[0];
          if ((selector & ~64) >= 32) return fault("byte operand " + std::to_string(selector) + " of 50");
          const int variable = ((selector & 31) + 16) / 2;
          const std::uint16_t value = s.variables[static_cast<std::size_t>(variable)];
          const std::uint16_t part = (selector & 1) ? value >> 8 : value & 0xFF;
          ((selector & 64) ? s.b : s.a) = part;
          break;
        }
        case 51:
          s.b = static_cast<std::uint16_t>(~s.b);
          break;
        case 52:
          std::swap(s.a, s.b);
          break;
        case 54:
          s.b = static_cast<std::uint16_t>(s.b + 1);
          break;
        case 55:
          comparison_ = Comparison{s.b == 0, s.b == 1};
          s.b = static_cast<std::uint16_t>(s.b - 1);
          break;
        default:
          return fault("unknown opcode " + std::to_string(op));
      }
    }
    pc_ += length;
    return true;
  }

  const MachineCode& code_;
  const std::size_t base_;
  MachineRun run_;
  unsigned pc_ = 0;
  std::optional<Comparison> comparison_;
};

}  // namespace

MachineRun runMachine(const MachineCode& code, MachineState start, std::size_t stepLimit) {
  return Machine(code, std::move(start)).run(stepLimit);
}
