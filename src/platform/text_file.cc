#include "platform/text_file.h"

std::vector<ShortStr> readTextLines(std::string_view bytes) {
  if (std::size_t end = bytes.find('\x1A'); end != std::string_view::npos) bytes = bytes.substr(0, end);
  std::vector<ShortStr> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = bytes.size();
    lines.emplace_back(bytes.substr(start, end - start));
    start = end;
    if (start < bytes.size() && bytes[start] == '\r') ++start;
    if (start < bytes.size() && bytes[start] == '\n' && (start == end || bytes[end] == '\r')) ++start;
  }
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
