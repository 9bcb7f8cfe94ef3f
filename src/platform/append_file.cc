/*
 * Keeps one descriptor open for appending and remembers only the first write error, so a caller
 * can go on after a failure.
 */
#include "platform/append_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

AppendFile::~AppendFile() {
  if (fd_ >= 0) ::close(fd_);
}

FileResult AppendFile::open(const std::string& path) {
  if (fd_ >= 0) ::close(fd_);
  // With O_NONBLOCK, opening a FIFO that has no reader fails at once instead of waiting for one.
  fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
  if (fd_ < 0) return {false, path + ": " + std::strerror(errno)};
  path_ = path;
  return {};
}

void AppendFile::append(std::string_view text) {
  if (fd_ < 0) return;
  while (!text.empty()) {
    const ssize_t written = ::write(fd_, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write returning 0 sets no errno, so EIO stands in.
      if (error_.empty()) error_ = path_ + ": " + std::strerror(written < 0 ? errno : EIO);
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}
