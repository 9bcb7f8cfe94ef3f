// The files a compile must not write over.
//
// A compile writes its work files and, with SAVECODE, a code dump into the
// current directory, where the program keeps its own files too (the
// settings, the clipboard, the help swap file) and where the sources live.
// A dump may name none of these, and a source named like one of the
// program's own files is not compiled at all, since the compile would write
// its work files over it. Names compare as the file layer finds files:
// ASCII letters without case, trailing blanks left out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/short_str.h"

// Whether `name` is one of the program's own files.
bool isProgramFile(std::string_view name);

// The sources of one compile: the file being compiled and every file
// included so far, from the first run on.
struct CompiledSources {
  std::string main;                // empty for a text that has no file
  std::vector<ShortStr> included;  // each name once, as opened

  void addIncluded(std::string_view name);
  // Whether writing `name` would destroy a source of the compile or one of
  // the program's own files.
  bool protects(std::string_view name) const;
};
