// InstructionForm: one entry of the instruction table, read once.
//
// An entry is the name, a comma and the item list ("OUT(,34,p+96,r,c"). The
// record keeps the entry as stored, its name and opcode, and the items as
// the operand list encoder works through them: literals with their value,
// operand letters with their bracketed default and "+offset", the stop
// letters r, c and e, and the variable template that begins with v. A
// default that is no number (a name, or a number in a second pair of
// brackets behind it) is kept as written and resolved where the form is
// encoded, since names are known only then.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct FormItem {
  enum class Kind : std::uint8_t {
    kLiteral,   // emitted as it stands: a byte, or a word when written wide
    kOperand,   // an operand letter taken from the statement
    kStop,      // r, c or e: the caller compiles the rest
    kVariable,  // "v*2+144": the template from here to the list's end
  };
  Kind kind = Kind::kOperand;
  char letter = 0;
  std::uint16_t value = 0;  // a literal's value, or a number default
  int size = 0;             // the literal's or the default's size (1 byte, 2 word; 0 none)
  bool hasDefault = false;
  // A default written as a name, looked up when the form is encoded; when
  // it is not known, the number in brackets behind it (`size` 0: none).
  std::string_view defaultName;
  std::uint16_t offset = 0;
  std::string_view text;  // the item as written; for v the rest of the list
};

struct InstructionForm {
  InstructionForm() = default;
  explicit InstructionForm(std::string_view entry);

  std::string_view entry;  // as stored; empty for a list's end entry
  std::string_view name;   // the characters before the first comma
  int opcode = 0;          // the decimal number after the first comma
  std::vector<FormItem> items;

  // The entry from its first comma on.
  std::string_view itemList() const { return entry.substr(name.size()); }
  bool parenthesized() const { return !name.empty() && name.back() == '('; }
  // The index of the first item of `letter`, or -1.
  int itemIndex(char letter) const;
  bool has(char letter) const { return itemIndex(letter) >= 0; }
};
