#include "platform/data_directories.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <utility>

#ifndef TOVAK_DATA_DIR
#define TOVAK_DATA_DIR "/usr/local/share/tovak"
#endif

namespace {

// The path up to its last "/" ("/" itself for a name in the root); empty
// for a path without one.
std::string parentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, std::max<std::size_t>(slash, 1));
}

// The directory that holds the running program; empty when the system does
// not tell.
std::string executableDirectory() {
  std::array<char, PATH_MAX> path{};
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return {};
  return parentOf(std::string(path.data(), static_cast<std::size_t>(length)));
}

}  // namespace

std::vector<std::string> dataDirectories() {
  std::vector<std::string> directories;
  const auto add = [&directories](std::string directory) {
    if (!directory.empty() && std::find(directories.begin(), directories.end(), directory) == directories.end()) {
      directories.push_back(std::move(directory));
    }
  };
  const std::string programDirectory = executableDirectory();
  if (const std::string prefix = parentOf(programDirectory); !prefix.empty()) {
    add((prefix == "/" ? std::string() : prefix) + "/share/tovak");
  }
  add(TOVAK_DATA_DIR);
  add(programDirectory);
  return directories;
}
