#include "platform/text_file.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<std::string> linesOf(std::string_view bytes) {
  std::vector<std::string> lines;
  TextLineReader reader(bytes);
  for (std::string_view line; reader.next(line);) lines.emplace_back(line);
  return lines;
}

}  // namespace

TEST(TextLineReader, SplitsAtEveryKindOfLineEnd) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"A", {"A"}},
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\r\nB", {"A", "B"}},
      {"A\rB\nC\r\nD", {"A", "B", "C", "D"}},
      {"\r\n", {""}},
      {"A\r\n\r\n", {"A", ""}},
      {"A\n\nB", {"A", "", "B"}},
      {"A\n\rB", {"A", "", "B"}},       // LF CR is two line ends
      {"A\r\r\nB", {"A", "", "B"}},     // so is CR CR LF
      {"A\r\n\nB", {"A", "", "B"}},
      {"\n\r\n\r", {"", "", ""}},
      {"A\r\nB\x1A\r\nC", {"A", "B"}},  // Ctrl+Z ends the text
      {"\x1A" "A", {}},
      {std::string("a\0b\tc\r\n", 7), {std::string("a\0b\tc", 5)}},
      {std::string(300, 'x') + "\ny", {std::string(300, 'x'), "y"}},  // lines come whole
  };
  for (const auto& c : cases) EXPECT_EQ(linesOf(c.bytes), c.lines) << c.bytes;
}

TEST(TextLineReader, ReadTextLinesCutsLinesAt255) {
  const std::vector<ShortStr> lines = readTextLines(std::string(300, 'x') + "\r\nB\rC");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::string(255, 'x'));
  EXPECT_EQ(lines[1], "B");
  EXPECT_EQ(lines[2], "C");
}
