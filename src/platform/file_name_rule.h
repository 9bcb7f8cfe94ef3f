// The program's file-name rule and the 12-character padded form of names.
//
// Names are kept upper case and padded with blanks to 12 characters; the
// blanks are never part of a name on disk.
#pragma once

#include <string_view>

#include "platform/file_names.h"
#include "platform/short_str.h"

inline constexpr std::size_t kFileNameLength = 12;

// A text is a valid file name when it does not start with ".", holds only
// ASCII letters, digits, "*", "_", "-", "." and blanks, does not start with a
// digit, "_" or "-", has at most one ".", and has nothing but blanks after
// its first blank. The empty text is valid.
bool isValidFileName(std::string_view name);

// The rule without masks or blanks, and DOS's limits on the two parts: at
// most 8 characters, then "." and at most 3 more. The empty text is not one.
bool isShortFileName(std::string_view name);

// The name padded with blanks and cut to exactly 12 characters.
ShortStr padFileName(std::string_view name);

// Whether a padded name stands for no file.
inline bool isEmptyFileName(std::string_view name) { return trimFileName(name).empty(); }
