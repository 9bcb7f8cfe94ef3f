#include "app/command_line.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kUsage = "usage: tovak [FILE]\n       tovak --help | --version\n";

}  // namespace

int runCommandLine(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("tovak 6.10");
    return 0;
  }
  std::fputs(kUsage, stderr);
  return 2;
}
