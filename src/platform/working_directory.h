// The process's current directory, which every Files of "." works in.
#pragma once

#include <string>

#include "platform/files.h"

// Makes `path` (as the user typed it) the current directory. On failure the
// error is the reason alone (UTF-8), for the caller to put after the path.
FileResult changeDirectory(const std::string& path);
