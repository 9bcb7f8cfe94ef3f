/*
 * Checks that a reader which takes a file in chunks splits it into the same lines as the reader of
 * whole texts. A scripted source decides how many bytes each read yields and where it fails; the
 * helpers collect lines until another status comes. The tests move line ends across the borders
 * between reads, then look at overlong lines, failed reads and how far ahead the reader goes.
 */
#include "platform/file_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/text_file.h"

namespace {

// Hands out at most `piece` bytes a read; after `failAt` bytes it fails.
class PieceReader : public FileReader {
 public:
  PieceReader(std::string bytes, std::size_t piece, std::size_t failAt = std::string::npos)
      : bytes_(std::move(bytes)), piece_(piece), failAt_(failAt) {}
  std::size_t read(char* buffer, std::size_t size, std::string& error) override {
    if (position_ >= failAt_) {
      error = "LIB.TVX: Input/output error";
      return 0;
    }
    // Takes the least of the buffer, the piece and what is left before the failure. copy stops at
    // the end of the text by itself, so a result of 0 with `error` untouched means the end.
    const std::size_t count = bytes_.copy(buffer, std::min({size, piece_, failAt_ - position_}), position_);
    position_ += count;
    return count;
  }
  std::size_t handedOut() const { return position_; }

 private:
  std::string bytes_;
  std::size_t piece_;
  std::size_t failAt_;
  std::size_t position_ = 0;
};

struct Read {
  std::vector<std::string> lines;
  // The status that ended the lines: the end, a line too long or a failed read.
  FileLineReader::Status last;
};

Read readAll(FileLineReader& reader) {
  Read read;
  ShortStr line;
  while ((read.last = reader.next(line)) == FileLineReader::Status::kLine) read.lines.push_back(line.str());
  // Whatever ended the lines, nothing follows it.
  EXPECT_EQ(reader.next(line), FileLineReader::Status::kEnd);
  return read;
}

Read readInPieces(const std::string& bytes, std::size_t piece, std::size_t failAt = std::string::npos) {
  FileLineReader reader(std::make_unique<PieceReader>(bytes, piece, failAt));
  return readAll(reader);
}

std::vector<std::string> asStrings(const std::vector<ShortStr>& lines) {
  std::vector<std::string> out;
  for (const ShortStr& line : lines) out.push_back(line.str());
  return out;
}

// Every text is read in pieces of every size, so that each line end, CR LF
// above all, falls on every boundary between two reads; the lines are those
// the whole-text reader finds.
TEST(FileLineReaderTest, LinesEndAsInTextFilesWhereverTheReadsEnd) {
  const struct {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"A", {"A"}},
      {"A\r\n", {"A"}},
      {"A\r\n\r\n", {"A", ""}},
      {"AB\r\nCD\rEF\nGH", {"AB", "CD", "EF", "GH"}},
      {"\n\r", {"", ""}},
      {"\r\r\n\n", {"", "", ""}},
      {"A\x1A"
       "B\r\n",
       {"A"}},
      {"A\r\n\x1A", {"A"}},
      {"\x1A"
       "A",
       {}},
      {"A\r\x1A\nB", {"A"}},
      {"A\x01\tB\r\n", {"A\x01\tB"}},
      {std::string(255, 'X') + "\r\nY", {std::string(255, 'X'), "Y"}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(asStrings(readTextLines(c.bytes)), c.lines) << c.bytes;
    // The extra 1 gives the empty text a round too; without it the loop would not run for it.
    for (std::size_t piece = 1; piece <= c.bytes.size() + 1; ++piece) {
      const Read read = readInPieces(c.bytes, piece);
      EXPECT_EQ(read.lines, c.lines) << c.bytes << " in pieces of " << piece;
      EXPECT_EQ(read.last, FileLineReader::Status::kEnd) << c.bytes << " in pieces of " << piece;
    }
  }
}

// The reader's own chunks end somewhere in a long file too: a CR LF that
// straddles one is one line end.
TEST(FileLineReaderTest, ACrLfAcrossTheReadersChunksIsOneLineEnd) {
  // Each later line takes 202 bytes with its line end. First lengths from 0 to 210 shift them by
  // more than one such step, so a border inside the file meets every position of a line, also
  // between CR and LF.
  for (std::size_t first = 0; first <= 210; ++first) {
    std::string bytes = std::string(first, 'F') + "\r\n";
    std::vector<std::string> lines = {std::string(first, 'F')};
    for (int k = 0; k < 40; ++k) {
      bytes += std::string(200, 'L') + "\r\n";
      lines.push_back(std::string(200, 'L'));
    }
    EXPECT_EQ(readInPieces(bytes, bytes.size()).lines, lines) << first;
  }
}

TEST(FileLineReaderTest, ALongLineAndAFailedReadAreReportedAfterTheLinesBeforeThem) {
  // 256 characters are one more than the longest line accepted in the table above. The B after it
  // is never delivered.
  const std::string tooLong = "A\r\n" + std::string(256, 'X') + "\r\nB\r\n";
  for (std::size_t piece : {std::size_t{1}, std::size_t{7}, tooLong.size()}) {
    const Read read = readInPieces(tooLong, piece);
    EXPECT_EQ(read.lines, std::vector<std::string>{"A"}) << piece;
    EXPECT_EQ(read.last, FileLineReader::Status::kTooLong) << piece;
  }
  // The reads give "A\r" and "\nB", then fail at byte 4. The B already read is not passed off as a
  // line.
  FileLineReader reader(std::make_unique<PieceReader>("A\r\nBC\r\n", 2, 4));
  const Read read = readAll(reader);
  EXPECT_EQ(read.lines, std::vector<std::string>{"A"});
  EXPECT_EQ(read.last, FileLineReader::Status::kFailed);
  EXPECT_EQ(reader.error(), "LIB.TVX: Input/output error");
}

TEST(FileLineReaderTest, ALineTakesNoMoreThanOneChunkOfTheFile) {
  std::string big;
  while (big.size() < 1000000) big += "NOP\r\n";
  auto owned = std::make_unique<PieceReader>(big, big.size());
  // Kept for the count after ownership moves to the reader; the source object itself stays in
  // place.
  const PieceReader& source = *owned;
  FileLineReader reader(std::move(owned));
  ShortStr line;
  ASSERT_EQ(reader.next(line), FileLineReader::Status::kLine);
  EXPECT_EQ(line, "NOP");
  // The source would give everything at once, so the bound can only come from the size the reader
  // asks for.
  EXPECT_LE(source.handedOut(), 4096u);
}

}  // namespace
