/*
 * Changes the process's directory and turns a failure's errno into text.
 */
#include "platform/working_directory.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

FileResult changeDirectory(const std::string& path) {
  if (::chdir(path.c_str()) == 0) return {};
  return {false, std::strerror(errno)};
}
