#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
      {"A\n\rB", {"A", "", "B"}},    // LF CR is two line ends
      {"A\r\r\nB", {"A", "", "B"}},  // so is CR CR LF
      {"A\r\n\nB", {"A", "", "B"}},
      {"\n\r\n\r", {"", "", ""}},
      {"A\r\nB\x1A\r\nC", {"A", "B"}},  // Ctrl+Z ends the text
      {"\x1A"
       "A",
       {}},
      {std::string("a\0b\tc\r\n", 7), {std::string("a\0b\tc", 5)}},
      {std::string(300, 'x') + "\ny", {std::string(300, 'x'), "y"}},  // lines come whole
  };
  for (const auto& c : cases) EXPECT_EQ(linesOf(c.bytes), c.lines) << c.bytes;
}

// Line ends at every place in and across the eight-byte steps of the search,
// behind bytes that lie close to CR and LF in value or look like them when
// taken as signed.
TEST(TextLineReader, FindsLineEndsBehindAnyBytes) {
  const std::string fillers[] = {"x", "\t", std::string(1, '\0'), "\x0C", "\x0E", "\x8A", "\x8D", "\xFF"};
  for (const std::string& filler : fillers) {
    for (std::size_t length = 0; length <= 20; ++length) {
      std::string first;
      for (std::size_t i = 0; i < length; ++i) first += i % 3 == 1 ? filler : "y";
      const std::vector<std::string> expected = {first, "B", first};
      EXPECT_EQ(linesOf(first + "\r\nB\n" + first + "\r"), expected) << int(filler[0]) << " " << length;
    }
  }
}

TEST(TextLineReader, WithoutTheEndMarkCtrlZIsAByteOfTheLine) {
  using Lines = std::vector<ShortStr>;
  const std::string bytes = "A\x1A\x42\r\n\x1A\r\nC\x1A";
  EXPECT_EQ(readTextLines(bytes, EndMark::kNone), (Lines{"A\x1A\x42", "\x1A", "C\x1A"}));
  EXPECT_EQ(readTextLines(bytes), Lines{"A"});
}

TEST(TextLineReader, ReadTextLinesCutsLinesAt255) {
  const std::vector<ShortStr> lines = readTextLines(std::string(300, 'x') + "\r\nB\rC");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::string(255, 'x'));
  EXPECT_EQ(lines[1], "B");
  EXPECT_EQ(lines[2], "C");
}
