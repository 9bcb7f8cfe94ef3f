/*
 * Looks up, defines and resets the names a program uses. LookupName folds a name, searches
 * NameTable through its hash index, then refreshes a clock value or, in the pre-pass, reports a
 * section reference. DefineLabel appends at nextFree, and the index takes in the new entry at a
 * later search. A label defined inside a section during the pre-pass carries the section's number
 * in its type, from which SectionTable works out which sections are used. NameTables::resetForRun
 * must come before the first lookup, since it fills in the time names and empties the index.
 */
#include "compiler/names/names.h"

#include <algorithm>

#include "compiler/names/name_context.h"
#include "platform/clock.h"
#include "platform/cp852.h"
#include "platform/text.h"

namespace {

// The order must match the values in timeValue(), because the position here is both the entry
// number and the index of the clock value.
constexpr std::string_view kTimeNames[NameTable::kFirstUser] = {
    "GETSEC", "GETMIN", "GETHOUR", "GETDAY", "GETMONTH", "GETDW", "GETYEAR",
};

// A name folded to upper case without accents, cut at the short-string
// capacity, in a buffer of its own: lookups run for every operand and need
// no heap string.
class UpperName {
 public:
  explicit UpperName(std::string_view name) : size_(std::min(name.size(), ShortStr::kCapacity)) {
    for (std::size_t i = 0; i < size_; ++i)
      chars_[i] = static_cast<char>(upperNoAccent(static_cast<std::uint8_t>(name[i])));
  }
  std::string_view view() const { return {chars_.data(), size_}; }

 private:
  std::array<char, ShortStr::kCapacity> chars_;
  std::size_t size_;
};

// The index must lie in 0 to 6 and is not checked here; LookupName calls this only for entries
// below kFirstUser.
std::uint16_t timeValue(const DateTime& now, int index) {
  const int values[NameTable::kFirstUser] = {now.second, now.minute,    now.hour, now.day,
                                             now.month,  now.dayOfWeek, now.year};
  return static_cast<std::uint16_t>(values[index]);
}

}  // namespace

void NameTable::resetForRun() {
  entries = {};
  for (int i = 0; i < kFirstUser; ++i) entries[i].name = kTimeNames[i];
  nextFree = kFirstUser;
  lastLabel = -1;
  // The index still refers to the previous run's names, so it has to be emptied together with the
  // entries.
  clearIndex();
}

void NameTable::clearIndex() {
  index_.fill(kNoEntry);
  indexed_ = 0;
}

// Hashes with 32-bit FNV-1a, whose multiplication is meant to wrap. The final mask yields a valid
// slot only while kIndexSlots is a power of two.
std::size_t NameTable::slotOf(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (char ch : name) hash = (hash ^ static_cast<std::uint8_t>(ch)) * 16777619u;
  return hash & (kIndexSlots - 1);
}

void NameTable::catchUpIndex() {
  // When nextFree has moved back, some indexed entries may be gone. Removing single slots would
  // break probe chains, so the index is rebuilt from entry 0.
  if (indexed_ > nextFree) clearIndex();
  const int end = nextFree < kCapacity ? nextFree : kCapacity;
  for (; indexed_ < end; ++indexed_) {
    const std::string_view name = entries[static_cast<std::size_t>(indexed_)].name.view();
    if (name.empty()) continue;  // looked for by walking, see find()
    std::size_t slot = slotOf(name);
    // Probing ends because at most 901 of the 2048 slots are filled. An equal name stops it at an
    // occupied slot, so a duplicate is not stored and the lowest entry keeps answering.
    for (; index_[slot] != kNoEntry; slot = (slot + 1) & (kIndexSlots - 1)) {
      if (entries[static_cast<std::size_t>(index_[slot])].name == name) break;
    }
    if (index_[slot] == kNoEntry) index_[slot] = static_cast<std::int16_t>(indexed_);
  }
}

int NameTable::find(std::string_view name) {
  // An empty name finds the first free entry, which the index does not hold.
  if (name.empty()) {
    for (int i = 0; i < kCapacity; ++i) {
      if (entries[static_cast<std::size_t>(i)].name.empty()) return i;
    }
    return -1;
  }
  if (indexed_ != nextFree) catchUpIndex();
  for (std::size_t slot = slotOf(name); index_[slot] != kNoEntry; slot = (slot + 1) & (kIndexSlots - 1)) {
    if (entries[static_cast<std::size_t>(index_[slot])].name == name) return index_[slot];
  }
  return -1;
}

int NameTable::findUser(std::string_view name) {
  const int first = find(name);
  if (first >= kFirstUser && first < nextFree) return first;
  // Not found, a free entry, or a time name: only a walk over the user
  // entries knows whether a user entry repeats the name.
  if (first < 0 && !name.empty()) return -1;
  // For GETSEC, find() gives entry 0, which is below kFirstUser, so the user entries from 7 on are
  // compared one by one.
  for (int i = kFirstUser; i < nextFree && i < kCapacity; ++i) {
    if (entries[static_cast<std::size_t>(i)].name == name) return i;
  }
  return -1;
}

void VariableTable::resetForRun() {
  names_ = {};
  free_ = 0;
  byFirst_ = {};
  // define() sets the free bit of each empty entry, so free_ ends as 0xFFFF00: entries 8 to 23 are
  // free.
  for (int i = 0; i < kCount; ++i) define(i, i < kFirstFree ? "*" : "");
}

void VariableTable::define(int index, std::string_view name) {
  ShortStr& entry = names_[static_cast<std::size_t>(index)];
  const std::uint32_t bit = 1u << index;
  // The old name's bit must go before the name is overwritten, because its slot is derived from
  // the old first character.
  if (!entry.empty()) byFirst_[firstSlot(entry[0])] &= ~bit;
  entry = name;
  if (entry.empty()) {
    free_ |= bit;
  } else {
    free_ &= ~bit;
    byFirst_[firstSlot(entry[0])] |= bit;
  }
}

int VariableTable::find(std::string_view name) const {
  const int index = indexOf(name);
  return index >= 0 ? index : firstFree();
}

int VariableTable::indexOf(std::string_view name) const {
  if (name.empty()) return -1;
  // Dropping the lowest set bit each round visits entries in ascending order: a mask of 0b101000
  // gives entry 3, then entry 5.
  for (std::uint32_t candidates = byFirst_[firstSlot(name[0])]; candidates != 0; candidates &= candidates - 1) {
    const int index = std::countr_zero(candidates);
    if (names_[static_cast<std::size_t>(index)] == name) return index;
  }
  return -1;
}

void SymbolTable::resetForRun() { *this = SymbolTable{}; }

int SymbolTable::find(std::string_view name) const {
  for (int i = 1; i <= count; ++i) {
    if (names[i] == name) return i;
  }
  return 0;
}

std::string CharSubstitutions::apply(std::string_view text) const {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto ch = static_cast<std::uint8_t>(text[i]);
    bool replaced = false;
    // Entries are tried in table order and the first match wins, so a one-character entry hides a
    // later two-character entry with the same first character. The code put out is not substituted
    // again.
    for (int k = 0; k < count && !replaced; ++k) {
      const CharSubstitution& entry = entries[k];
      if (entry.first != ch) continue;
      if (!entry.twoCharacters()) {
        replaced = true;
      } else if (i + 1 < text.size() && static_cast<std::uint8_t>(text[i + 1]) == entry.second) {
        replaced = true;
        ++i;
      }
      if (replaced) out += static_cast<char>(entry.code);
    }
    if (!replaced) out += static_cast<char>(ch);
  }
  return out;
}

bool SectionTable::inside(std::uint16_t line) const {
  for (int s = 1; s <= count; ++s) {
    const Section& section = sections[s];
    // A section marked used has lost its first line, so it is passed over before the range tests
    // below, which rely on that line.
    if (section.firstLine == 0) continue;
    if (section.firstLine <= line && line <= section.lastLine) return true;
    // This early exit needs the sections to be stored in ascending line order.
    if (section.firstLine >= line) return false;
  }
  return false;
}

const SectionInclude* SectionTable::includeAt(std::uint16_t line) const {
  for (const SectionInclude& include : includes) {
    if (include.line == line) return &include;
  }
  return nullptr;
}

void SectionTable::markUsed(int s) {
  if (s < 1 || s > kCapacity + 1 || sections[s].firstLine == 0) return;
  // Clearing firstLine before following the calls ends the recursion when sections refer to each
  // other in a circle.
  sections[s].firstLine = 0;
  for (std::uint8_t called : sections[s].calls) {
    if (called == 0) break;
    markUsed(called);
  }
}

void SectionTable::noteReference(int s, std::uint16_t line, bool inSection) {
  if (s < 1 || s > kCapacity + 1) return;
  const Section& target = sections[s];
  if (!inSection) {
    if (line < target.firstLine || line > target.lastLine) markUsed(s);
    return;
  }
  // Only a section defined before the reference is known to the caller's
  // section; later ones are found when their own references are replayed.
  if (target.lastLine == 0 || target.lastLine >= line || count < 1) return;
  // The reference is charged to the section numbered count, and markUsed() follows the list if
  // that section turns out to be used.
  auto& calls = sections[count].calls;
  for (std::uint8_t& place : calls) {
    if (place == s) return;
    if (place == 0) {
      place = static_cast<std::uint8_t>(s);
      return;
    }
  }
  // All eight places are taken, so the call cannot be recorded; marking the target used now keeps
  // its code from being dropped.
  markUsed(s);
}

void NameTables::resetForRun(bool prePass) {
  names.resetForRun();
  variables.resetForRun();
  symbols.resetForRun();
  substitutions.resetForRun();
  if (prePass) sections.resetForPrePass();
}

// An empty name passes. Otherwise a leading digit is reported first, then the first character that
// no name may contain.
ShortStr checkLabelName(std::string_view name) {
  if (!name.empty() && name[0] >= '0' && name[0] <= '9') return ShortStr("návěští nesmí zacínat císlicí"_cp852);
  for (char ch : name) {
    if (!isNameChar(static_cast<std::uint8_t>(ch))) {
      return ShortStr("nepřípustný znak \""_cp852) + std::string_view(&ch, 1) + "\"";
    }
  }
  return {};
}

int LookupName(NameContext& ctx, std::string_view name) {
  UpperName upper(name);
  NameTable& table = ctx.names.names;
  int index = table.find(upper.view());
  if (index < 0) return -1;
  NameEntry& entry = table.entries[index];
  if (index < NameTable::kFirstUser) {
    entry.value = timeValue(ctx.clock.now(), index);
  } else if (entry.type >= 4 && ctx.place.prePass()) {
    // The division undoes the packing in DefineLabel: type 13 is 3 * 4 + 1, a label of section 3.
    ctx.names.sections.noteReference(entry.type / 4, ctx.place.sourceLine(), ctx.place.inSection());
  }
  return index;
}

int LookupVariable(NameContext& ctx, std::string_view text, std::size_t& pos) {
  // A position of 0 or past the end gives an empty run, which matches no variable and leaves pos
  // alone.
  const std::string_view rest = pos >= 1 && pos <= text.size() ? text.substr(pos - 1) : std::string_view();
  // The name is folded as it is read, cut like any short string.
  std::array<char, ShortStr::kCapacity> upper;
  std::size_t size = 0;
  for (; size < rest.size() && isNameChar(static_cast<std::uint8_t>(rest[size])); ++size) {
    if (size < upper.size()) upper[size] = static_cast<char>(upperNoAccent(static_cast<std::uint8_t>(rest[size])));
  }
  const std::string_view name(upper.data(), std::min(size, upper.size()));
  const VariableTable& variables = ctx.names.variables;
  const int index = variables.indexOf(name);
  if (index < 0) return variables.firstFree();
  pos += name.size();
  return index;
}

Status DefineLabel(NameContext& ctx, std::string_view name) {
  NameTable& table = ctx.names.names;
  if (table.nextFree >= NameTable::kCapacity) return reportError(ctx, "mávěští vyčerpána"_cp852);
  while (!name.empty() && name[0] == ' ') name.remove_prefix(1);
  if (table.findUser(name) >= 0) return reportError(ctx, (ShortStr("jméno "_cp852) + name + " obsazeno").view());
  if (name.size() > NameTable::kNameLength) return reportError(ctx, "dlouhé jméno"_cp852);
  const CodeImage& image = ctx.code;
  std::uint16_t value = image.RunAddress;
  // A label of a stepped line names the mark in front of its code.
  const TraceTable& trace = image.trace;
  // The cast keeps the comparison in 16 bits, since LocationCounter - 1 is computed as an int.
  // With a mark at 100 and both counters at 101, the label gets 100. The step is taken from
  // RunAddress, which may differ from LocationCounter but also advances by one per byte.
  if (trace.markPlaced && trace.count > 0 &&
      trace.entries[trace.count].address == static_cast<std::uint16_t>(image.LocationCounter - 1)) {
    value = static_cast<std::uint16_t>(value - 1);
  }
  // Lowered even when no mark matched, so that a later label does not step back for an old mark.
  ctx.code.trace.markPlaced = false;
  NameEntry& entry = table.entries[table.nextFree];
  entry.name = name;
  entry.value = value;
  entry.type = 1;
  if (ctx.place.prePass() && ctx.place.inSection()) {
    entry.type = static_cast<std::uint8_t>(ctx.names.sections.count * 4 + 1);
  }
  // The entry is complete before nextFree passes it, because searches index whatever lies below
  // nextFree.
  table.lastLabel = table.nextFree++;
  return ctx.status();
}
