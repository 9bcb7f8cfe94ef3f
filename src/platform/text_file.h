// Reading and writing text files by lines, as DOS text files are.
//
// A line ends at CR LF, at a lone CR or at a lone LF; a Ctrl+Z ends the
// text, unless the file is one of the program's own that keeps Ctrl+Z as a
// byte like any other (the clipboard). A line end at the very end of the text starts no further line, so
// "A\r\n" is one line and "A\r\n\r\n" two, the second empty. A line read
// into a short string keeps its first 255 characters and the rest of the
// line is skipped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/short_str.h"

// Whether a Ctrl+Z (26) ends the text, as it ends a DOS text file, or is a
// byte of the text like any other.
enum class EndMark : bool { kCtrlZ, kNone };

// The lines of a file's bytes one after the other, each whole and without
// its line end, as views into the bytes (which must outlive the reader).
class TextLineReader {
 public:
  explicit TextLineReader(std::string_view bytes, EndMark endMark = EndMark::kCtrlZ);
  // The next line into `line`; false once no line is left.
  bool next(std::string_view& line);

 private:
  std::string_view bytes_;
  std::size_t start_ = 0;
};

std::vector<ShortStr> readTextLines(std::string_view bytes, EndMark endMark = EndMark::kCtrlZ);

// The lines joined with CR LF after each one.
std::string joinTextLines(const std::vector<ShortStr>& lines);
