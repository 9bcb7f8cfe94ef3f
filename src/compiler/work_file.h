// WorkFile: one of the compile's work files, held in memory.
#pragma once

#include <string>

// `open` tells whether the current run writes it.
struct WorkFile {
  std::string bytes;
  bool open = false;
};
