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
#include <optional>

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

FileResult notRegularFile(std::string_view name) { return {false, cp852::toUtf8(name) + ": not a regular file"}; }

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

// Writes a new file's bytes and closes it: 0, or the error that stopped it.
int writeAndClose(int fd, std::string_view bytes, bool durable) {
  int error = writeAll(fd, bytes) && (!durable || ::fsync(fd) == 0) ? 0 : errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

// Replaces what an open file holds with `bytes`: 0, or the error.
int rewrite(int fd, std::string_view bytes) {
  bool done = ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
  return done ? 0 : errno;
}

// Why the user may not change the file: 0 when it may. A file with no write
// permission at all is one the user means to keep, so it is refused even to
// root, whom the permission bits do not stop.
int writeRefusal(const std::string& path, const struct stat& info) {
  if ((info.st_mode & 0222) == 0) return EACCES;
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// Makes the rename itself durable; a failure here cannot be undone and the
// new file is already in place, so it is not reported.
void syncDirectory(const std::string& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Puts the complete temporary file in the target's place. Renaming over an
// existing file makes some file systems allocate and start writing the new
// file's blocks at once, which takes longer than writing a compile's work
// files itself; exchanging the two names and deleting the old entry does not,
// and the target still always names a whole file. `exchange` is for writes
// that do not wait for the disk anyway; where names cannot be exchanged (or
// nothing stands at the target yet), the plain rename does. Either replaces a
// link standing at the target, never what it points to.
bool replaceWith(const std::string& temporary, const std::string& target, bool exchange) {
  if (exchange && ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
    ::unlink(temporary.c_str());
    return true;
  }
  return ::rename(temporary.c_str(), target.c_str()) == 0;
}

}  // namespace

DiskFiles::DiskFiles(std::string directory) : directory_(std::move(directory)) {}

std::string DiskFiles::pathOf(std::string_view diskName) const { return directory_ + "/" + std::string(diskName); }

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
  DiskReader(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~DiskReader() override { ::close(fd_); }
  std::size_t read(char* buffer, std::size_t size, std::string& error) override {
    for (;;) {
      ssize_t got = ::read(fd_, buffer, size);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno == EINTR) continue;
      error = name_ + ": " + std::strerror(errno);
      return 0;
    }
  }

 private:
  int fd_;
  std::string name_;  // UTF-8, for the error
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
    result = {error == ENOENT ? ReadResult::Status::kMissing : ReadResult::Status::kFailed,
              {},
              false,
              failure(name, error).error};
    return nullptr;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    result = {ReadResult::Status::kFailed, {}, false, notRegularFile(name).error};
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  result = {};
  return std::make_unique<DiskReader>(fd, cp852::toUtf8(name));
}

FileResult DiskFiles::write(std::string_view name, std::string_view bytes) { return store(name, bytes, Kind::kUser); }

FileResult DiskFiles::writeOwnFile(std::string_view name, std::string_view bytes) {
  return store(name, bytes, Kind::kOwn);
}

FileResult DiskFiles::writeWorkFile(std::string_view name, std::string_view bytes) {
  return store(name, bytes, Kind::kWork);
}

FileResult DiskFiles::create(std::string_view name, std::string_view bytes) {
  if (FileResult valid = prepareFileName(name); !valid) return valid;
  if (findOnDisk(name)) return failure(name, EEXIST);
  const std::string path = pathOf(cp852::toUtf8(name));
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return failure(name, errno);
  if (int error = writeAndClose(fd, bytes, true)) {
    ::unlink(path.c_str());
    return failure(name, error);
  }
  syncDirectory(directory_);
  return {};
}

int DiskFiles::createTemporary(std::string_view base, std::string_view suffix, mode_t mode, std::string& path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = directory_ + "/." + std::string(base) + "." + std::to_string(::getpid()) + "-" +
           std::to_string(++temporaryCount_) + std::string(suffix);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

FileResult DiskFiles::store(std::string_view name, std::string_view bytes, Kind kind) {
  if (FileResult valid = prepareFileName(name); !valid) return valid;
  const std::string diskName = findOnDisk(name).value_or(cp852::toUtf8(name));
  const std::string path = pathOf(diskName);
  struct stat entry {};
  struct stat old {};
  const bool linked = ::lstat(path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode);
  if (S_ISDIR(entry.st_mode)) return notRegularFile(name);
  // A user's file that exists (through its link, if it is one) keeps what it
  // is; a dangling link is replaced like a missing file.
  const bool keeping = kind == Kind::kUser && ::stat(path.c_str(), &old) == 0;
  if (keeping) {
    if (!S_ISREG(old.st_mode)) return notRegularFile(name);
    if (int refusal = writeRefusal(path, old)) return failure(name, refusal);
    if (linked || old.st_nlink > 1) return rewriteInPlace(path, diskName, name, bytes);
  }
  std::string temporary;
  int fd = createTemporary(diskName, ".tmp", 0666, temporary);
  if (fd < 0) return failure(name, errno);
  // Only root may give a file to another owner, and only a member to another
  // group: a file that cannot be given back what it was is written in place
  // instead. The mode comes after the owner, whose change clears the
  // set-user-ID bit.
  if (keeping && (::fchown(fd, old.st_uid, old.st_gid) != 0 || ::fchmod(fd, old.st_mode & 07777) != 0)) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return rewriteInPlace(path, diskName, name, bytes);
  }
  int error = writeAndClose(fd, bytes, kind != Kind::kWork);
  if (error == 0 && !replaceWith(temporary, path, kind == Kind::kWork)) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return failure(name, error);
  }
  if (kind != Kind::kWork) syncDirectory(directory_);
  return {};
}

FileResult DiskFiles::rewriteInPlace(const std::string& path, const std::string& diskName, std::string_view name,
                                     std::string_view bytes) {
  ReadResult old = read(name);
  if (!old) return {false, old.error};
  std::string backup;
  int fd = createTemporary(diskName, ".bak", 0600, backup);
  if (fd < 0) return failure(name, errno);
  if (int error = writeAndClose(fd, old.bytes, true)) {
    ::unlink(backup.c_str());
    return failure(name, error);
  }
  syncDirectory(directory_);
  // O_NONBLOCK: should a FIFO have taken the file's place meanwhile, opening
  // it must not wait for a reader.
  fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  int error = fd < 0 ? errno : rewrite(fd, bytes);
  if (error != 0 && fd >= 0 && rewrite(fd, old.bytes) != 0) {
    ::close(fd);
    return {false, failure(name, error).error + "; the old text is kept in " + backup.substr(directory_.size() + 1)};
  }
  if (fd >= 0) ::close(fd);
  ::unlink(backup.c_str());
  if (error != 0) return failure(name, error);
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

FileResult DiskFiles::listMatching(std::string_view mask, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = ::opendir(directory_.c_str());
  if (dir == nullptr) return failure(cp852::fromUtf8(directory_), errno);
  while (dirent* entry = ::readdir(dir)) {
    std::optional<std::string> name = programName(entry->d_name);
    if (name && matchesMask(*name, mask) && isRegularFile(pathOf(entry->d_name))) names.push_back(*name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return {};
}

std::string DiskFiles::currentDirectory() {
  char resolved[PATH_MAX];
  if (::realpath(directory_.c_str(), resolved) == nullptr) return cp852::fromUtf8(directory_);
  return cp852::fromUtf8(resolved);
}
