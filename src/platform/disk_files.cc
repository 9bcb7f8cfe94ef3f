#include "platform/disk_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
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

namespace {

class DiskReader : public FileReader {
 public:
  explicit DiskReader(int fd) : fd_(fd) {}
  ~DiskReader() override { ::close(fd_); }
  std::size_t read(char* buffer, std::size_t size, std::string& error) override {
    for (;;) {
      ssize_t got = ::read(fd_, buffer, size);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      return 0;
    }
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<FileReader> DiskFiles::open(std::string_view name, ReadResult& result) {
  if (FileResult valid = prepareFileName(name); !valid) {
    result = {ReadResult::Status::kFailed, {}, false, valid.error};
    return nullptr;
  }
  std::optional<std::string> diskName = findOnDisk(name);
  if (!diskName) {
    result = {ReadResult::Status::kMissing, {}, false, failure(name, ENOENT).error};
    return nullptr;
  }
  // Opening a FIFO without O_NONBLOCK would wait for a writer.
  int fd = ::open(pathOf(*diskName).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const int error = errno;
    result = {error == ENOENT ? ReadResult::Status::kMissing : ReadResult::Status::kFailed, {}, false,
              failure(name, error).error};
    return nullptr;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    result = {ReadResult::Status::kFailed, {}, false, cp852::toUtf8(name) + ": not a regular file"};
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  result = {};
  return std::make_unique<DiskReader>(fd);
}

FileResult DiskFiles::write(std::string_view name, std::string_view bytes) {
  return writeSafely(name, bytes, true, true);
}

FileResult DiskFiles::writeOwnFile(std::string_view name, std::string_view bytes) {
  return writeSafely(name, bytes, true, false);
}

FileResult DiskFiles::writeWorkFile(std::string_view name, std::string_view bytes) {
  return writeSafely(name, bytes, false, false);
}

FileResult DiskFiles::create(std::string_view name, std::string_view bytes) {
  if (FileResult valid = prepareFileName(name); !valid) return valid;
  if (findOnDisk(name)) return failure(name, EEXIST);
  int fd = ::open(pathOf(cp852::toUtf8(name)).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return failure(name, errno);
  bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
  int error = errno;
  if (::close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) return failure(name, error);
  return {};
}

FileResult DiskFiles::writeSafely(std::string_view name, std::string_view bytes, bool durable, bool followLink) {
  if (FileResult valid = prepareFileName(name); !valid) return valid;
  std::string target = pathOf(findOnDisk(name).value_or(cp852::toUtf8(name)));
  struct stat info {};
  if (followLink && ::lstat(target.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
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
