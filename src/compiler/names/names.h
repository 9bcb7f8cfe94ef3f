// The compiler's name tables: labels and named constants, variables, text
// symbols, character substitutions and BEGIN..END sections.
//
// All five live in one NameTables struct inside the name context
// (name_context.h) and are reset at the start of each run of pass 1; the sections only in the
// pre-pass, because the second run reads what the pre-pass recorded. The
// tables have the fixed capacities the module language promises (901 names,
// 24 variables, 30 symbols, 20 substitutions, 24 sections); a definition that
// would pass one is refused with the table's message, never stored.
//
// Names reach these tables already folded to upper case without accents, so
// in practice they are made of A-Z, 0-9 and "_". Every search answers as a
// walk in index order with exact comparison would: the first equal entry
// wins.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/shared/diagnostics.h"
#include "compiler/shared/scanner.h"
#include "platform/short_str.h"

struct NameContext;

struct NameEntry {
  ShortStr name;  // at most 10 characters; empty = free
  std::uint16_t value = 0;
  // Bit 0: code label; bit 1: data label; bits 2-7: the section the label
  // was defined in during the pre-pass. Both low bits clear: a named constant
  // or a time name.
  std::uint8_t type = 0;
};

struct NameTable {
  static constexpr int kCapacity = 901;
  static constexpr int kFirstUser = 7;  // 0-6 are the time names
  static constexpr std::size_t kNameLength = 10;

  std::array<NameEntry, kCapacity> entries;
  int nextFree = kFirstUser;
  // The entry of the label defined last, or -1.
  int lastLabel = -1;

  void resetForRun();
  // The first entry named `name`, or -1.
  int find(std::string_view name);
  // The first user entry (from kFirstUser to nextFree - 1) named `name`, or -1.
  int findUser(std::string_view name);

 private:
  // A program of a few hundred labels looks names up thousands of times, so
  // find() answers from a hash of the first entry of every name instead of
  // walking the table. Entries are only ever named at nextFree and never
  // renamed, and entries from nextFree on are free, so indexing the entries
  // below nextFree (caught up on each lookup, which also covers entries
  // written directly) gives exactly the answer of the walk.
  static constexpr std::size_t kIndexSlots = 2048;  // a power of two, over twice kCapacity
  static constexpr std::int16_t kNoEntry = -1;
  std::array<std::int16_t, kIndexSlots> index_;
  int indexed_ = 0;  // entries below this one are in index_

  void clearIndex();
  void catchUpIndex();
  static std::size_t slotOf(std::string_view name);
};

// The 24 variables. Their names are only written through define(), which
// keeps two masks beside them: the free entries, and for each first
// character the entries whose names begin with it. A lookup then compares
// only the names that begin like the one looked for, lowest entry first.
class VariableTable {
 public:
  static constexpr int kCount = 24;
  static constexpr int kFirstFree = 8;  // 0-7 are the module's own, named "*"
  static constexpr std::size_t kNameLength = 9;

  void resetForRun();
  // Names (or, with an empty name, frees) entry `index`.
  void define(int index, std::string_view name);
  std::string_view name(int index) const { return names_[static_cast<std::size_t>(index)].view(); }

  // The entry named `name`; otherwise the first free entry, or kCount when
  // none is free. Callers tell the two apart by whether the entry is named.
  int find(std::string_view name) const;
  // The first entry named `name`, or -1; never an entry for an empty name.
  int indexOf(std::string_view name) const;
  // The first free entry, or kCount.
  int firstFree() const { return free_ == 0 ? kCount : std::countr_zero(free_); }
  bool isNamed(int index) const {
    return index >= 0 && index < kCount && !names_[static_cast<std::size_t>(index)].empty();
  }

 private:
  // The first-character masks go by the character's low six bits: each
  // ASCII name character has a mask of its own, and a shared one only costs
  // a comparison more.
  static std::size_t firstSlot(char first) { return static_cast<std::uint8_t>(first) & 63u; }

  std::array<ShortStr, kCount> names_;
  std::uint32_t free_ = (1u << kCount) - 1;  // bit i: entry i is free
  std::array<std::uint32_t, 64> byFirst_{};  // bit i: entry i's name begins with the slot's character
};

struct SymbolTable {
  static constexpr int kCapacity = 30;
  static constexpr std::size_t kNameLength = 10;
  // Texts and their terminators share a pool of this many characters.
  static constexpr std::size_t kPoolSize = 448;

  int count = 0;
  std::array<ShortStr, kCapacity + 1> names;  // numbered from 1
  std::array<ShortStr, kCapacity + 1> texts;
  std::size_t poolUsed = 0;

  void resetForRun();
  // The number of the symbol named `name` (1 to 30), or 0.
  int find(std::string_view name) const;
};

struct CharSubstitution {
  std::uint8_t first = 0;
  std::uint8_t second = ' ';  // a blank for a one-character entry
  std::uint8_t code = 0;
  bool twoCharacters() const { return second != ' '; }
};

struct CharSubstitutions {
  static constexpr int kCapacity = 20;
  int count = 0;
  std::array<CharSubstitution, kCapacity> entries{};

  void resetForRun() { *this = CharSubstitutions{}; }
  // The text of a string literal with the substitutions applied.
  std::string apply(std::string_view text) const;
};

struct Section {
  std::uint16_t firstLine = 0;          // SourceLine of BEGIN; 0 once marked used
  std::uint16_t lastLine = 0;           // SourceLine of END; 0 while open
  std::array<std::uint8_t, 8> calls{};  // sections it refers to; 0 = free
};

// An INCLUDE that the pre-pass carried out inside a section. The code run
// drops the line when the section is not used, but reads the file all the
// same, so that its lines are counted in both runs alike.
struct SectionInclude {
  std::uint16_t line = 0;    // the SourceLine of the INCLUDE
  ShortStr written;          // the file name as the statement writes it
  std::uint16_t column = 0;  // the statement's end column in its line
};

struct SectionTable {
  static constexpr int kCapacity = 24;
  int count = 0;
  std::array<Section, kCapacity + 2> sections{};  // numbered 1 to 25
  std::vector<SectionInclude> includes;           // in the order of their lines

  void resetForPrePass() { *this = SectionTable{}; }
  // The include the pre-pass opened from `line` inside a section, or null.
  const SectionInclude* includeAt(std::uint16_t line) const;
  // True when `line` lies inside a section that is not marked used.
  bool inside(std::uint16_t line) const;
  void markUsed(int section);
  // The usage rule for a reference at `line` to a label of `section`.
  void noteReference(int section, std::uint16_t line, bool inSection);
};

struct NameTables {
  NameTable names;
  VariableTable variables;
  SymbolTable symbols;
  CharSubstitutions substitutions;
  SectionTable sections;

  void resetForRun(bool prePass);
};

// Empty when `name` may be a label; otherwise the error text.
ShortStr checkLabelName(std::string_view name);

// The entry of `name` (upper-cased) in the NameTable, or -1. A time name
// takes its value from the clock; in the pre-pass a label of a section tells
// the section bookkeeping of the reference.
int LookupName(NameContext& context, std::string_view name);
// Reads a run of name characters at 1-based `pos` and finds it among the
// variables. On a match pos moves past the name; otherwise the first free
// entry (or 24) is returned and pos stays.
int LookupVariable(NameContext& context, std::string_view text, std::size_t& pos);

// Enters a label at the RunAddress; errors go through the error procedure.
Status DefineLabel(NameContext& context, std::string_view name);
