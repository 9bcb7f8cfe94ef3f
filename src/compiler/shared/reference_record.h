// ReferenceRecord: one record of the reference file "tvr.tmp", an operand
// whose value pass 1 did not know, standing for a two-byte placeholder.
//
// A record holds the operand text and six numbers: the placeholder's
// address, the listing line of the statement's text, the listing column of
// the placeholder, the editor line, the statement's end column and the
// SourceLine. The operand text never holds a comma outside quotes
// (EmitForwardRef cuts it there). The file is one of the work files
// (work_files.h) and never leaves memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ReferenceRecord {
  std::string_view operand;  // a view into the file that holds the record
  std::uint16_t address = 0;
  std::uint16_t listingLine = 0;
  std::uint16_t listingColumn = 0;
  std::uint16_t editorLine = 0;
  std::uint16_t statementEnd = 0;
  std::uint16_t sourceLine = 1;
};

// The records of one run, in the order they were made; the operands are
// kept together in one text.
class ReferenceFile {
 public:
  // Set while the run makes references.
  bool open = false;

  // Room for the records of a source of `sourceLength` characters.
  void reserveFor(std::size_t sourceLength);
  void clear();

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  // Record k; its operand stays valid until the next add.
  ReferenceRecord operator[](std::size_t k) const {
    const Entry& entry = entries_[k];
    ReferenceRecord record = entry.numbers;
    record.operand = std::string_view(operands_).substr(entry.at, entry.size);
    return record;
  }

  // Appends `record`, its operand copied into the file. A line feed in the
  // operand (the editor's Ctrl+Enter puts one in a line) ends the record:
  // each piece in front of one is a record of its own, read like a line of
  // comma-separated fields whose numbers are the last (at most six).
  void add(const ReferenceRecord& record);

 private:
  struct Entry {
    std::size_t at = 0;
    std::size_t size = 0;
    ReferenceRecord numbers;  // its operand is not used
  };

  void store(const ReferenceRecord& record);

  std::string operands_;
  std::vector<Entry> entries_;
};
