// Listing: the entries of "tovak.lst" as pass 1 records them, and the text
// they make.
//
// Each compiled statement adds an entry: its address, the label shown in
// front of it, its text and its listing codes (each code byte as a blank and
// its decimal value, perhaps followed by the stack depth). A few other lines
// (an INCLUDE, the end of an included file) are entries of their own. The
// entries become text once, when the listing is written: a statement is a
// text line (its label, a TAB, its text) and, when it emitted bytes, a code
// line (a blank, the address, a TAB and the codes, continued on TAB-led
// lines every 65 characters); every line ends in CR LF.
//
// A placeholder of a forward reference is known by the numbers of its
// reference record: the listing line that holds its statement's text and
// its column in the code line that follows. The second pass hands back each
// reference's value at that place (ListingPatch), and text() writes the
// value where the three characters at column + 5 of that code line read
// zero, blank, zero. A place that reads otherwise is passed over, and so
// are places behind the end of the listing and places of lines before one
// already patched: the values go in as the records come, line after line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A reference's value and where the listing shows its placeholder.
struct ListingPatch {
  std::uint16_t listingLine = 0;  // 1-based line of the statement's text
  std::uint16_t listingColumn = 0;
  std::uint16_t value = 0;
};

class Listing {
 public:
  static constexpr std::size_t kCodesPerLine = 65;

  // Whether the current run records entries (the code run does).
  bool open = false;

  // Room for the entries of a source of `sourceLength` characters.
  void reserveFor(std::size_t sourceLength);
  void clear();

  // A line as it stands.
  void addLine(std::string_view text);
  // A statement's entry; `codes` empty gives it no code line.
  void addStatement(std::uint16_t address, std::string_view label, std::string_view text, std::string_view codes);

  // The number of lines a statement with `codesSize` characters of codes
  // takes.
  static std::size_t statementLines(std::size_t codesSize) {
    return 1 + (codesSize + kCodesPerLine - 1) / kCodesPerLine;
  }

  // The listing's text with the values of `patches` in place.
  std::string text(std::span<const ListingPatch> patches = {}) const;

 private:
  struct Entry {
    std::uint32_t at = 0;  // where its texts start in texts_: label, text, codes
    std::uint16_t address = 0;
    std::uint16_t labelSize = 0;
    std::uint16_t textSize = 0;
    std::uint16_t codesSize = 0;
    bool statement = false;  // false: a line as it stands (the text only)
  };
  class Cursor;
  class Patcher;

  static std::size_t partsOf(const Entry& entry) { return entry.statement ? statementLines(entry.codesSize) : 1; }
  // The size of line `part` of the entry (0: its text line) without its end.
  static std::size_t partSize(const Entry& entry, std::size_t part);
  // Writes that line at `out`; returns the end of what was written.
  char* writePart(char* out, const Entry& entry, std::size_t part) const;

  std::string texts_;
  std::vector<Entry> entries_;
  std::size_t lineCount_ = 0;
};
