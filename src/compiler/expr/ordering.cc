// Ordering: the operand entries of an expression become tokens for the
// module's two-register machine. Compound parts (chains of the
// multiplicative operators, parenthesized groups, value-source forms with
// run-time arguments) are computed first, with the stack holding earlier
// results; plain operands (constants, variables, forms with constant
// arguments) then come one by one through register #A, so they never touch
// the stack.
#include <algorithm>
#include <array>
#include <cassert>
#include <iterator>
#include <span>

#include "compiler/expr/expression.h"
#include "compiler/expr/expression_context.h"
#include "compiler/expr/expression_entries.h"
#include "platform/cp852.h"

namespace {

enum class UnitKind { Plain, Group, Form };

// One operand of a part: an entry, a group, or a form with its argument.
// Units and parts are plain values, so that their lists on the stack cost
// nothing until they are filled.
struct Unit {
  UnitKind kind;
  std::size_t entry;        // the entry itself (Plain, Form) or the "("
  std::size_t first, last;  // the group's or argument's inside
  char op;
};

// An additive part: one unit, or a chain of units joined by the
// multiplicative operators.
struct Part {
  char sign;
  // Consecutive units of the split, which outlives the part; units()[k].op
  // joins unit k to the ones before it.
  const Unit* firstUnit;
  std::size_t unitCount;
  bool hasRegisterB;

  std::span<const Unit> units() const { return {firstUnit, unitCount}; }
};

// A list on the stack with room for one item per entry of an expression,
// which is more than its units, parts or their orderings can take: ordering
// runs for every expression and allocates nothing.
template <typename T>
class EntryBoundList {
 public:
  void push_back(const T& item) {
    assert(size_ < kMaxExprEntries);
    items_[size_++] = item;
  }
  void erase(T* at) {
    std::move(at + 1, end(), at);
    --size_;
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t index) { return items_[index]; }
  const T& operator[](std::size_t index) const { return items_[index]; }
  T& front() { return items_[0]; }
  const T& front() const { return items_[0]; }
  T& back() { return items_[size_ - 1]; }
  const T& back() const { return items_[size_ - 1]; }
  T* begin() { return items_.data(); }
  T* end() { return items_.data() + size_; }
  const T* begin() const { return items_.data(); }
  const T* end() const { return items_.data() + size_; }
  std::reverse_iterator<T*> rbegin() { return std::reverse_iterator<T*>(end()); }
  std::reverse_iterator<T*> rend() { return std::reverse_iterator<T*>(begin()); }
  std::reverse_iterator<const T*> rbegin() const { return std::reverse_iterator<const T*>(end()); }
  std::reverse_iterator<const T*> rend() const { return std::reverse_iterator<const T*>(begin()); }

 private:
  std::array<T, kMaxExprEntries> items_;
  std::size_t size_ = 0;
};

bool isMultiplicative(char op) {
  return op == '*' || op == '/' || op == 'M' || op == 'L' || op == 'A' || op == 'O' || op == 'X';
}

bool isCommutative(char op) { return op == '*' || op == 'A' || op == 'O' || op == 'X' || op == 'L'; }

class Orderer {
 public:
  Orderer(ExpressionContext& ctx, const ExprEntries& entries)
      : ctx_(ctx), entries_(entries), firstToken_(ctx.expr.tokens.count) {}

  void order(std::size_t first, std::size_t last, bool topLevel);

 private:
  const ExprToken& token(std::size_t entry) const { return entries_[entry].token; }
  bool isRegisterB(const Unit& unit) const {
    return unit.kind == UnitKind::Plain && entries_[unit.entry].isRegisterB();
  }
  bool containsRegisterB(const Unit& unit) const {
    if (unit.kind == UnitKind::Plain) return isRegisterB(unit);
    for (std::size_t i = unit.first; i < unit.last; ++i) {
      if (entries_[i].isRegisterB()) return true;
    }
    return false;
  }
  bool isForm(const Unit& unit) const { return unit.kind == UnitKind::Plain && token(unit.entry).code == 'F'; }
  bool compound(const Part& part) const { return part.unitCount > 1 || part.firstUnit[0].kind != UnitKind::Plain; }
  bool ok() const { return ctx_.ok(); }
  // The ordering goes on only while ok(), so a failure (a full token list
  // among them) stops it at the next test; OrderEntries hands back the
  // status.
  void append(const ExprToken& token) { (void)AppendToken(ctx_, token); }
  void append(char code) { append(ExprToken{code}); }
  void fail(std::string_view message) { (void)reportError(ctx_, message); }

  bool splitUnits(std::size_t first, std::size_t last, EntryBoundList<Unit>& units);
  std::size_t matching(std::size_t open, std::size_t last);
  void computeUnit(const Unit& unit);
  void computePart(const Part& part);
  void applyOperand(const Unit& unit, char op);
  void exchangedOperator(char op);
  void loadPlainIntoA(const Unit& unit);
  bool formLeavesA(const Unit& unit) const;
  void combine(char inB, char inA);
  void orderSingle(const ExprEntry& only, bool topLevel);
  bool groupParts(const EntryBoundList<Unit>& units, bool topLevel, EntryBoundList<Part>& parts);
  void sortParts(const EntryBoundList<Part>& parts, EntryBoundList<const Part*>& computed,
                 EntryBoundList<const Part*>& plain) const;
  char computeParts(const EntryBoundList<const Part*>& computed);
  char loadFirstPlain(EntryBoundList<const Part*>& plain);
  void addPlainParts(const EntryBoundList<const Part*>& plain, char sign);

  // #B may stand in a group only while nothing of the expression has been
  // computed into it yet.
  bool registerBIntact() const { return ctx_.expr.tokens.count == firstToken_; }

  ExpressionContext& ctx_;
  const ExprEntries& entries_;
  int firstToken_;
};

std::size_t Orderer::matching(std::size_t open, std::size_t last) {
  int depth = 0;
  for (std::size_t i = open; i < last; ++i) {
    if (entries_[i].opensGroup()) ++depth;
    if (entries_[i].closesGroup() && --depth == 0) return i;
  }
  fail("chybí \")\""_cp852);
  return last;
}

bool Orderer::splitUnits(std::size_t first, std::size_t last, EntryBoundList<Unit>& units) {
  for (std::size_t i = first; i < last && ok();) {
    const ExprEntry& entry = entries_[i];
    Unit unit{UnitKind::Plain, i, 0, 0, entry.op};
    if (entry.closesGroup()) {
      fail("\")\" navíc"_cp852);
      return false;
    }
    std::size_t open = i;
    if (entry.opensGroup()) {
      unit.kind = UnitKind::Group;
    } else if (entry.token.code == 'F' && i + 1 < last && entries_[i + 1].op == '(' && entries_[i + 1].opensGroup() &&
               !entries_[i + 1].token.complement) {
      unit.kind = UnitKind::Form;
      open = i + 1;
    }
    if (unit.kind == UnitKind::Plain) {
      units.push_back(unit);
      ++i;
      continue;
    }
    std::size_t close = matching(open, last);
    if (!ok()) return false;
    if (close == open + 1) {
      fail("chybí definice"_cp852);
      return false;
    }
    unit.first = open + 1;
    unit.last = close;
    units.push_back(unit);
    i = close + 1;
  }
  return ok();
}

void Orderer::computeUnit(const Unit& unit) {
  switch (unit.kind) {
    case UnitKind::Plain:
      append(token(unit.entry));
      break;
    case UnitKind::Group:
      order(unit.first, unit.last, false);
      if (token(unit.entry).complement) append('N');
      break;
    case UnitKind::Form:
      order(unit.first, unit.last, false);
      append(token(unit.entry));
      break;
  }
}

// #B holds the left operand, #A the right one; the operator's token.
char operatorToken(char op) { return isMultiplicative(op) ? op : '+'; }

// The right operand is in #B and the left one in #A.
void Orderer::exchangedOperator(char op) {
  if (isCommutative(op)) return append(operatorToken(op));
  append('E');
  append('/');
  if (op == 'M') append('E');
}

bool Orderer::formLeavesA(const Unit& unit) const { return (token(unit.entry).items & kFormHasC) == 0; }

void Orderer::loadPlainIntoA(const Unit& unit) { append(switchLoad(token(unit.entry))); }

// #B holds the value so far; the operand joins it with `op`.
void Orderer::applyOperand(const Unit& unit, char op) {
  if (unit.kind == UnitKind::Plain && token(unit.entry).isSwitchableLoad()) {
    loadPlainIntoA(unit);
    append(operatorToken(op));
  } else if (isForm(unit) && formLeavesA(unit)) {
    append('E');
    computeUnit(unit);
    exchangedOperator(op);
  } else {
    append('U');
    computeUnit(unit);
    append('p');
    exchangedOperator(op);
  }
}

void Orderer::computePart(const Part& part) {
  const std::span<const Unit> units = part.units();
  const bool firstLoadable =
      units[0].kind == UnitKind::Plain && !isRegisterB(units[0]) && token(units[0].entry).isSwitchableLoad();
  // The right operand must be computed in #B; the left one then comes to #A.
  const bool rightFirst =
      units.size() > 1 && firstLoadable && (units[1].kind != UnitKind::Plain || isRegisterB(units[1]));
  const std::size_t next = rightFirst ? 2 : 1;
  // #B further on in the chain would be overwritten by the operands before
  // it: it is pushed first and comes back to #A where it is used.
  const auto later = std::find_if(units.begin() + static_cast<long>(next), units.end(),
                                  [&](const Unit& unit) { return isRegisterB(unit); });
  if (later != units.end()) {
    append(token(later->entry));
    append('U');
  }
  if (rightFirst) {
    computeUnit(units[1]);
    loadPlainIntoA(units[0]);
    exchangedOperator(units[1].op);
  } else {
    computeUnit(units[0]);
  }
  for (std::size_t k = next; k < units.size() && ok(); ++k) {
    if (isRegisterB(units[k])) {
      append('p');
      append(operatorToken(units[k].op));
    } else {
      applyOperand(units[k], units[k].op);
    }
  }
}

// #B holds a value of sign inB, #A one of sign inA; #B gets their sum.
void Orderer::combine(char inB, char inA) {
  if (inB == '+') {
    append(inA == '-' ? '-' : '+');
  } else if (inA == '+') {
    append('E');
    append('-');
  } else {
    append('+');
    append('N');
    append('I');
  }
}

// A lone operand: its load, and its negation when it is subtracted.
void Orderer::orderSingle(const ExprEntry& only, bool topLevel) {
  if (!topLevel && only.isRegisterB() && !registerBIntact()) return fail("registr #B takto nelze použít!"_cp852);
  if (only.op == '-' && only.token.code == 'K' && ctx_.expr.tokens.text(only.token) == "1") {
    append(ctx_.expr.tokens.constant('K', "0"));
    append('D');
    return;
  }
  append(only.token);
  if (only.op == '-') {
    append('N');
    append('I');
  }
}

// The units joined into the parts of a sum: a part is a unit with the
// multiplicative units behind it.
bool Orderer::groupParts(const EntryBoundList<Unit>& units, bool topLevel, EntryBoundList<Part>& parts) {
  for (const Unit& unit : units) {
    if (!parts.empty() && isMultiplicative(unit.op)) {
      ++parts.back().unitCount;
    } else {
      parts.push_back(Part{unit.op == '-' ? '-' : '+', &unit, 1, false});
    }
    if (isRegisterB(unit) && !topLevel && !registerBIntact()) {
      fail("registr #B takto nelze použít!"_cp852);
      return false;
    }
    if (containsRegisterB(unit)) parts.back().hasRegisterB = true;
  }
  return true;
}

// Parts are computed when they are compound, and the one with #B is then
// computed first, before anything else is computed in it; among plain parts
// it is taken as the first load.
void Orderer::sortParts(const EntryBoundList<Part>& parts, EntryBoundList<const Part*>& computed,
                        EntryBoundList<const Part*>& plain) const {
  const bool anyCompound = std::any_of(parts.begin(), parts.end(), [&](const Part& p) { return compound(p); });
  auto isComputed = [&](const Part& part) { return part.hasRegisterB ? anyCompound : compound(part); };
  if (anyCompound) {
    for (const Part& part : parts) {
      if (part.hasRegisterB) computed.push_back(&part);
    }
    for (const Part& part : parts) {
      if (compound(part) && !part.hasRegisterB && part.sign == '+') computed.push_back(&part);
    }
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
      if (compound(*it) && !it->hasRegisterB && it->sign == '-') computed.push_back(&*it);
    }
  }
  for (const Part& part : parts) {
    if (!isComputed(part)) plain.push_back(&part);
  }
}

// The computed parts one after another, each but the last pushed, then
// summed back; the sign of the sum in #B.
char Orderer::computeParts(const EntryBoundList<const Part*>& computed) {
  for (std::size_t k = 0; k < computed.size() && ok(); ++k) {
    if (k > 0) append('U');
    computePart(*computed[k]);
  }
  char sign = computed.back()->sign;
  for (std::size_t k = computed.size() - 1; k > 0 && ok(); --k) {
    append('p');
    combine(sign, computed[k - 1]->sign);
    sign = '+';
  }
  return sign;
}

// The first load: #B itself, else a form, else a constant or variable,
// preferring one that is added. It leaves the plain parts; its sign is
// returned.
char Orderer::loadFirstPlain(EntryBoundList<const Part*>& plain) {
  const Part* start = nullptr;
  for (const Part* part : plain) {
    if (part->hasRegisterB) start = part;
  }
  auto isFormPart = [&](const Part* part) { return isForm(part->firstUnit[0]); };
  for (const Part* part : plain) {
    if (!start && isFormPart(part) && part->sign == '+') start = part;
  }
  for (auto it = plain.rbegin(); it != plain.rend() && !start; ++it) {
    if (isFormPart(*it)) start = *it;
  }
  for (const Part* part : plain) {
    if (!start && part->sign == '+') start = part;
  }
  if (!start) start = plain.front();
  computeUnit(start->firstUnit[0]);
  plain.erase(std::find(plain.begin(), plain.end(), start));
  return start->sign;
}

// The plain parts added to #B, which holds a value of `sign`.
void Orderer::addPlainParts(const EntryBoundList<const Part*>& plain, char sign) {
  for (const Part* part : plain) {
    if (!ok()) return;
    const Unit& unit = part->firstUnit[0];
    if (isForm(unit)) {
      if (formLeavesA(unit)) {
        append('E');
        computeUnit(unit);
      } else {
        append('U');
        computeUnit(unit);
        append('p');
      }
      combine(part->sign, sign);
    } else {
      loadPlainIntoA(unit);
      combine(sign, part->sign);
    }
    sign = '+';
  }
  if (sign == '-') {
    append('N');
    append('I');
  }
}

void Orderer::order(std::size_t first, std::size_t last, bool topLevel) {
  if (last == first + 1 && !entries_[first].opensGroup() && !entries_[first].closesGroup()) {
    return orderSingle(entries_[first], topLevel);
  }
  EntryBoundList<Unit> units;
  if (!splitUnits(first, last, units)) return;
  EntryBoundList<Part> parts;
  if (!groupParts(units, topLevel, parts)) return;
  EntryBoundList<const Part*> computed;
  EntryBoundList<const Part*> plain;
  sortParts(parts, computed, plain);
  const char sign = computed.empty() ? loadFirstPlain(plain) : computeParts(computed);
  addPlainParts(plain, sign);
}

}  // namespace

Status OrderEntries(ExpressionContext& ctx, const ExprEntries& entries, std::size_t first, std::size_t last) {
  if (first < last) Orderer(ctx, entries).order(first, last, true);
  return ctx.status();
}
