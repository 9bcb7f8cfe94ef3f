#include "platform/text_file.h"

TextLineReader::TextLineReader(std::string_view bytes) : bytes_(bytes.substr(0, bytes.find('\x1A'))) {}

bool TextLineReader::next(std::string_view& line) {
  const char* const data = bytes_.data();
  const std::size_t size = bytes_.size();
  if (start_ >= size) return false;
  // Lines are short: a plain walk is cheaper than looking for CR and LF
  // apart. Both codes are below 14, as few other bytes of a text are.
  std::size_t end = start_;
  for (; end < size; ++end) {
    const char ch = data[end];
    if (static_cast<unsigned char>(ch) <= '\r' && (ch == '\r' || ch == '\n')) break;
  }
  line = std::string_view(data + start_, end - start_);
  start_ = end;
  if (end < size) {
    ++start_;  // the CR or LF
    if (data[end] == '\r' && start_ < size && data[start_] == '\n') ++start_;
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
