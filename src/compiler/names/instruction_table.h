// InstructionTable: the vocabulary of table-driven instructions.
//
// Four ordered lists of text entries, built once at start-up and never
// changed: statement forms (numbered from 1), target forms and source forms
// (numbered from 0), each closed by an empty entry, and the further keywords
// that only the editor's highlighting uses. A form entry is the name, a comma
// and the item list ("OUT(,34,p+96,r,c"), read once into its record
// (instruction_form.h). Lookups go through the forms in
// table order; matching is by prefix, so the order breaks ties between names
// that begin alike (RETURN before RET, RECV before REC).
//
// Positions given to and returned by the lookups are 1-based, as in the
// program's short strings.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "compiler/names/instruction_form.h"
#include "platform/short_str.h"

class InstructionTable {
 public:
  static constexpr int kStatementEnd = 20;  // the empty entry after form 19
  static constexpr int kTargetEnd = 17;
  static constexpr int kSourceEnd = 21;
  static constexpr int kKeywordCount = 36;

  InstructionTable();

  // Entries by number; the end numbers give the empty entry.
  const InstructionForm& statementForm(int number) const { return statements_[number]; }
  const InstructionForm& targetForm(int index) const { return targets_[index]; }
  const InstructionForm& sourceForm(int index) const { return sources_[index]; }
  // A keyword entry as stored, with its closing comma ("PULSOUT,").
  const ShortStr& keyword(int index) const { return keywords_[index]; }

  // The number of the first statement form whose name begins the statement,
  // or kStatementEnd when none does.
  int findStatementForm(std::string_view statement) const;
  // The first target form whose name stands in text at 1-based position pos;
  // on a match pos moves past the name. Otherwise kTargetEnd, pos unchanged.
  int findTargetForm(std::string_view text, std::size_t& pos) const;
  // The same over the source forms; the text is compared upper-cased.
  int findSourceForm(std::string_view text, std::size_t& pos) const;
  // The source form whose name is exactly `name`, or nullptr.
  const InstructionForm* sourceFormNamed(std::string_view name) const;

  // The words the editor shows as keywords: the statement form names, the
  // source form names and the keyword list, in that order.
  std::vector<std::string_view> highlightWords() const;

  // A keyword entry's characters before its first comma.
  static std::string_view formName(std::string_view entry);

 private:
  std::array<InstructionForm, kStatementEnd + 1> statements_;  // [0] unused
  std::array<InstructionForm, kTargetEnd + 1> targets_;
  std::array<InstructionForm, kSourceEnd + 1> sources_;
  std::array<ShortStr, kKeywordCount + 1> keywords_;
  // For every first character, the forms whose names begin with it, one bit
  // per form number: a lookup compares only those, lowest number first.
  using FormSet = std::uint32_t;
  std::array<FormSet, 256> statementsByFirst_{};
  std::array<FormSet, 256> targetsByFirst_{};
  std::array<FormSet, 256> sourcesByFirst_{};
};
