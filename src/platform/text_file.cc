#include "platform/text_file.h"

#include <algorithm>
#include <cstring>

TextLineReader::TextLineReader(std::string_view bytes)
    : bytes_(bytes.substr(0, bytes.find('\x1A'))), nextCr_(find('\r')), nextLf_(find('\n')) {}

std::size_t TextLineReader::find(char ch) const {
  // An empty text may have no storage at all, which memchr must not see.
  if (start_ >= bytes_.size()) return bytes_.size();
  const void* found = std::memchr(bytes_.data() + start_, ch, bytes_.size() - start_);
  return found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes_.data()) : bytes_.size();
}

bool TextLineReader::next(std::string_view& line) {
  const std::size_t size = bytes_.size();
  if (start_ >= size) return false;
  if (nextCr_ < start_) nextCr_ = find('\r');
  if (nextLf_ < start_) nextLf_ = find('\n');
  const std::size_t end = std::min(nextCr_, nextLf_);
  line = std::string_view(bytes_.data() + start_, end - start_);
  start_ = end;
  if (end < size) {
    ++start_;  // the CR or LF
    if (bytes_[end] == '\r' && start_ < size && bytes_[start_] == '\n') ++start_;
  }
  return true;
}

std::vector<ShortStr> readTextLines(std::string_view bytes) {
  std::vector<ShortStr> lines;
  TextLineReader reader(bytes);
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
