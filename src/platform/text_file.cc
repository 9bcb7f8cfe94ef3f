#include "platform/text_file.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// The top bit of each byte of `word` that is below 14, as CR and LF are,
// read as a little-endian number: taking 14 from a byte below 14 turns its
// top bit on, and the borrow that may then spoil the marks of the bytes
// above it never spoils the first mark.
std::uint64_t bytesBelow14(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kTopBits = 0x8080808080808080;
  return (word - kOnes * 14) & ~word & kTopBits;
}

// The index of the first CR or LF from `pos`, or `size` when there is none.
// Eight bytes are taken at a time, and only those below 14 looked at.
std::size_t lineEndFrom(const char* data, std::size_t size, std::size_t pos) {
  static_assert(std::endian::native == std::endian::little, "words are read as little-endian numbers");
  while (pos + 8 <= size) {
    std::uint64_t word;
    std::memcpy(&word, data + pos, 8);
    const std::uint64_t marks = bytesBelow14(word);
    if (marks == 0) {
      pos += 8;
      continue;
    }
    const std::size_t at = pos + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
    if (data[at] == '\r' || data[at] == '\n') return at;
    pos = at + 1;
  }
  for (; pos < size; ++pos) {
    if (data[pos] == '\r' || data[pos] == '\n') return pos;
  }
  return size;
}

}  // namespace

TextLineReader::TextLineReader(std::string_view bytes, EndMark endMark)
    : bytes_(endMark == EndMark::kCtrlZ ? bytes.substr(0, bytes.find('\x1A')) : bytes) {}

bool TextLineReader::next(std::string_view& line) {
  const char* const data = bytes_.data();
  const std::size_t size = bytes_.size();
  if (start_ >= size) return false;
  const std::size_t end = lineEndFrom(data, size, start_);
  line = std::string_view(data + start_, end - start_);
  start_ = end;
  if (end < size) {
    ++start_;  // the CR or LF
    if (data[end] == '\r' && start_ < size && data[start_] == '\n') ++start_;
  }
  return true;
}

std::vector<ShortStr> readTextLines(std::string_view bytes, EndMark endMark) {
  std::vector<ShortStr> lines;
  TextLineReader reader(bytes, endMark);
  for (std::string_view line; reader.next(line);) lines.emplace_back(line);
  return lines;
}

std::string joinTextLines(const std::vector<ShortStr>& lines) {
  std::string out;
  for (const auto& line : lines) {
    out += line.view();
    out += "\r\n";
  }
  return out;
}
