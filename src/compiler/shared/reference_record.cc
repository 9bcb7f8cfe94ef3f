#include "compiler/shared/reference_record.h"

#include <array>

namespace {

// A piece of an operand in front of a line feed as a record: the numbers
// follow the last (at most six) commas, read from the end; fields that are
// missing keep their defaults. A field counts its leading digits (wrapping
// like textToWord): a character that is no digit starts the count again.
ReferenceRecord readFields(std::string_view line) {
  // Counted wide, the low 16 bits are the same as counted with wrapping.
  std::array<std::uint16_t, 6> numbers = {0, 0, 0, 0, 0, 1};
  std::array<std::uint16_t, 6> found{};
  std::size_t fields = 0;
  std::size_t cut = line.size();
  unsigned value = 0;
  unsigned scale = 1;
  for (std::size_t i = line.size(); i > 0 && fields < found.size(); --i) {
    const unsigned digit = static_cast<unsigned char>(line[i - 1]) - unsigned{'0'};
    if (digit < 10) {
      value += digit * scale;
      scale *= 10;
      continue;
    }
    if (line[i - 1] == ',') {
      found[fields++] = static_cast<std::uint16_t>(value);
      cut = i - 1;
    }
    value = 0;
    scale = 1;
  }
  for (std::size_t k = 0; k < fields; ++k) numbers[k] = found[fields - 1 - k];
  return ReferenceRecord{line.substr(0, cut), numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]};
}

}  // namespace

void ReferenceFile::reserveFor(std::size_t sourceLength) {
  // A reference takes a statement of at least a dozen characters.
  entries_.reserve(sourceLength / 12 + 16);
  operands_.reserve(sourceLength / 4 + 64);
}

void ReferenceFile::clear() {
  operands_.clear();
  entries_.clear();
}

void ReferenceFile::store(const ReferenceRecord& record) {
  entries_.push_back(Entry{operands_.size(), record.operand.size(), record});
  operands_.append(record.operand);
}

void ReferenceFile::add(const ReferenceRecord& record) {
  std::string_view operand = record.operand;
  for (std::size_t end; (end = operand.find('\n')) != std::string_view::npos; operand.remove_prefix(end + 1)) {
    std::string_view line = operand.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) store(readFields(line));
  }
  ReferenceRecord last = record;
  last.operand = operand;
  store(last);
}
