// ReferenceRecord: one line of the reference file "tvr.tmp", an operand
// whose value pass 1 did not know, standing for a two-byte placeholder.
//
// A line holds seven comma-separated fields, numbers in decimal without
// padding: the operand text, the placeholder's address, the listing line of
// the statement's text, the listing column of the placeholder, the editor
// line, the statement's end column and the SourceLine. The operand text
// never holds a comma outside quotes (EmitForwardRef cuts it there); the
// numbers are read from the end of the line, so a quoted comma cannot move
// them. The file lives in the context's work files, in memory.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

struct CompileContext;

struct ReferenceRecord {
  std::string_view operand;  // a view into the file the record was read from
  std::uint16_t address = 0;
  std::uint16_t listingLine = 0;
  std::uint16_t listingColumn = 0;
  std::uint16_t editorLine = 0;
  std::uint16_t statementEnd = 0;
  std::uint16_t sourceLine = 1;
};

// Appends a record for a placeholder about to be emitted at the
// LocationCounter, in the statement's next listing line, when the reference
// file is open.
void WriteReferenceRecord(CompileContext& context, std::string_view operand, std::uint16_t editorLine,
                          std::uint16_t statementEnd, std::uint16_t sourceLine);

// The records of a reference file, in order; their operands are views into
// `file`.
std::vector<ReferenceRecord> ReadReferenceRecords(std::string_view file);
