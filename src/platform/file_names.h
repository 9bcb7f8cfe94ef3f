// File names as the program hands them to the file layer, and DOS masks.
//
// The program keeps names upper-case and blank-padded to 12 characters; the
// blanks are never part of a name on disk, and every file lives in the
// current directory. These rules are shared by DiskFiles and the in-memory
// fake so both accept, refuse and match names alike. Names are CP852 bytes;
// matching ignores the case of ASCII letters only, as DOS did.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"

// `name` without its trailing blanks.
std::string_view trimFileName(std::string_view name);

// Checks an already trimmed name: refused when empty, "." or "..", or when it
// holds "/", "\\" or a control character (files are only in the current
// directory). The error names the refused name.
FileResult checkFileName(std::string_view name);

// Trims `name` in place, then checks it: the first step of every file
// operation.
FileResult prepareFileName(std::string_view& name);

// Whether two names spell the same file (ASCII letters compared without case).
bool sameFileName(std::string_view a, std::string_view b);

// Whether `name` matches the DOS mask: "?" stands for one character, "*" for
// any run of characters, letters compare without case. As in DOS, a mask
// ending in ".*" also matches names without an extension ("*.*" matches all).
// Trailing blanks of the mask are ignored.
bool matchesMask(std::string_view name, std::string_view mask);
