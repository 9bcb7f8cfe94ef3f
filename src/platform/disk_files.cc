#include "platform/disk_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cp852.h"
#include "platform/file_names.h"

namespace {

FileResult failure(std::string_view name, int error) {
  return {false, cp852::toUtf8(name) + ": " + std::strerror(error)};
}

// The CP852 form of an on-disk name, when it has one that converts back.
std::optional<std::string> programName(std::string_view diskName) {
  std::string converted = cp852::fromUtf8(diskName);
  if (cp852::toUtf8(converted) != diskName) return std::nullopt;
  return converted;
}

bool isRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return true;
}

// Makes the rename itself durable; a failure here cannot be undone and the
// new file is already in place, so it is not reported.
void syncDirectory(const std::string& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string directoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Puts the complete temporary file in the target's place. Renaming over an
// existing file makes some file systems allocate and start writing the new
// file's blocks at once, which takes longer than writing a compile's work
// files itself; exchanging the two names and deleting the old file does not,
// and the target still always names a whole file. `exchange` is for writes
// that do not wait for the disk anyway; where names cannot be exchanged, the
// plain rename does.
bool replaceWith(const std::string& temporary, const std::string& target, bool exchange) {
  if (exchange && ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
    ::unlink(temporary.c_str());
    return true;
  }
  return ::rename(temporary.c_str(), target.c_str()) == 0;
}

}  // namespace

DiskFiles::DiskFiles(std::string directory) : directory_(std::move(directory)) {}

std::string DiskFiles::pathOf(std::string_view diskName) const {
  return directory_ + "/" + std::string(diskName);
}

std::optional<std::string> DiskFiles::findOnDisk(std::string_view name) const {
  std::string exact = cp852::toUtf8(name);
  struct stat info {};
  if (::lstat(pathOf(exact).c_str(), &info) == 0) return exact;
  DIR* dir = ::opendir(directory_.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (dirent* entry = ::readdir(dir)) {
    std::string_view diskName = entry->d_name;
    std::optional<std::string> converted = programName(diskName);
    if (!converted || !sameFileName(*converted, name)) continue;
    if (!best || diskName < *best) best = std::string(diskName);
  }
  ::closedir(dir);
  return best;
}

std::optional<std::string> DiskFiles::read(std::string_view name) {
  if (!prepareFileName(name)) return std::nullopt;
  std::optional<std::string> diskName = findOnDisk(name);
  if (!diskName) return std::nullopt;
  int fd = ::open(pathOf(*diskName).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  // Read straight into the string, sized for the file and one byte more so
  // that the end shows at once; a file that grows meanwhile is read whole.
  std::string bytes(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)) + 1, '\0');
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) bytes.resize(2 * used);
    ssize_t got = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  ::close(fd);
  bytes.resize(used);
  return bytes;
}

FileResult DiskFiles::write(std::string_view name, std::string_view bytes) { return writeSafely(name, bytes, true); }

FileResult DiskFiles::writeWorkFile(std::string_view name, std::string_view bytes) {
  return writeSafely(name, bytes, false);
}

FileResult DiskFiles::writeSafely(std::string_view name, std::string_view bytes, bool durable) {
  if (FileResult valid = prepareFileName(name); !valid) return valid;
  std::string target = pathOf(findOnDisk(name).value_or(cp852::toUtf8(name)));
  struct stat info {};
  if (::lstat(target.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(target.c_str(), resolved) != nullptr) target = resolved;
  }
  return writeReplacing(target, name, bytes, durable);
}

FileResult DiskFiles::writeReplacing(const std::string& target, std::string_view name, std::string_view bytes,
                                     bool durable) {
  struct stat old {};
  bool replacing = ::stat(target.c_str(), &old) == 0;
  if (replacing && !S_ISREG(old.st_mode)) return {false, cp852::toUtf8(name) + ": not a regular file"};

  std::string directory = directoryOf(target);
  std::string base = target.substr(target.rfind('/') + 1);
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = directory + "/." + base + "." + std::to_string(::getpid()) + "-" +
                std::to_string(++temporaryCount_) + ".tmp";
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return failure(name, errno);
  }
  if (fd < 0) return failure(name, EEXIST);

  bool written = (!replacing || ::fchmod(fd, old.st_mode & 07777) == 0) && writeAll(fd, bytes) &&
                 (!durable || ::fsync(fd) == 0);
  int error = errno;
  if (::close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written && !replaceWith(temporary, target, replacing && !durable)) {
    written = false;
    error = errno;
  }
  if (!written) {
    ::unlink(temporary.c_str());
    return failure(name, error);
  }
  if (durable) syncDirectory(directory);
  return {};
}

bool DiskFiles::exists(std::string_view name) {
  if (!prepareFileName(name)) return false;
  std::optional<std::string> diskName = findOnDisk(name);
  return diskName && isRegularFile(pathOf(*diskName));
}

FileResult DiskFiles::remove(std::string_view name) {
  if (FileResult valid = prepareFileName(name); !valid) return valid;
  std::optional<std::string> diskName = findOnDisk(name);
  if (!diskName) return failure(name, ENOENT);
  if (::unlink(pathOf(*diskName).c_str()) != 0) return failure(name, errno);
  return {};
}

FileResult DiskFiles::rename(std::string_view from, std::string_view to) {
  if (FileResult valid = prepareFileName(from); !valid) return valid;
  if (FileResult valid = prepareFileName(to); !valid) return valid;
  std::optional<std::string> source = findOnDisk(from);
  if (!source) return failure(from, ENOENT);
  // Never replace another file: the caller deletes it first if it means to.
  std::optional<std::string> existing = findOnDisk(to);
  if (existing && *existing != *source) return failure(to, EEXIST);
  if (::rename(pathOf(*source).c_str(), pathOf(cp852::toUtf8(to)).c_str()) != 0) return failure(from, errno);
  return {};
}

std::vector<std::string> DiskFiles::list(std::string_view mask) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(directory_.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = ::readdir(dir)) {
    std::optional<std::string> name = programName(entry->d_name);
    if (name && matchesMask(*name, mask) && isRegularFile(pathOf(entry->d_name))) names.push_back(*name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

std::string DiskFiles::currentDirectory() {
  char resolved[PATH_MAX];
  if (::realpath(directory_.c_str(), resolved) == nullptr) return cp852::fromUtf8(directory_);
  return cp852::fromUtf8(resolved);
}
