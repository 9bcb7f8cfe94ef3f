// Reading and writing text files by lines, as DOS text files are.
//
// A line ends at CR LF, at a lone CR or at a lone LF; a Ctrl+Z ends the
// text. A line read into a short string keeps its first 255 characters and
// the rest of the line is skipped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/short_str.h"

std::vector<ShortStr> readTextLines(std::string_view bytes);

// The lines joined with CR LF after each one.
std::string joinTextLines(const std::vector<ShortStr>& lines);
