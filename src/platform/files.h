// Files: the files of the current directory.
//
// Names are given as the program spells them (usually upper-case 8.3, maybe
// padded with blanks, which are never part of a name on disk). A name finds an
// existing file whatever the case of its name on disk; a new file is created
// with the name as given. Empty names, "." and "..", and names holding "/",
// "\\" or control characters are refused, so nothing is read or written
// outside the directory by name. Failures come back as values with a reason a
// user can read (UTF-8, naming the file).
//
// Two kinds of files are written. The user's files (sources, received data)
// are written by write(): the file keeps what it was (owner, group, mode,
// hard links; a symbolic link keeps pointing at it), a file without write
// permission is refused, and a failed write leaves the old text intact. The
// program's own files (work files, tovak.ini, the clipboard, the help swap
// file, code dumps) are written by writeOwnFile() and writeWorkFile(): a
// fresh file takes the name's place, a link standing there is replaced and
// never followed, so no such write ever reaches outside the directory.
//
// Only regular files are read, and opening never blocks (a FIFO or device
// is refused at once).
//
// The real implementation is DiskFiles; tests use MemoryFiles from
// platform/testing.
#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct FileResult {
  bool ok = true;
  std::string error;  // why it failed, for the user (UTF-8)
  explicit operator bool() const { return ok; }
};

// What reading a whole file found.
struct ReadResult {
  enum class Status {
    kRead,     // `bytes` holds the file (or its first `limit` bytes)
    kMissing,  // no file of that name
    kFailed,   // the file exists but cannot be read; `error` says why
  };
  Status status = Status::kRead;
  std::string bytes;
  bool truncated = false;  // the file holds more than the limit; `bytes` has the limit
  std::string error;       // kMissing and kFailed: the file and the reason (UTF-8)
  explicit operator bool() const { return status == Status::kRead; }
};

// An open file read piece by piece, for files read line by line.
class FileReader {
 public:
  virtual ~FileReader() = default;
  // Reads up to `size` bytes into `buffer` and returns how many; 0 at the
  // end of the file. A failure also returns 0 and sets `error`.
  virtual std::size_t read(char* buffer, std::size_t size, std::string& error) = 0;
};

class Files {
 public:
  static constexpr std::size_t kWholeFile = std::numeric_limits<std::size_t>::max();

  virtual ~Files() = default;
  // Opens a regular file for reading; nullptr with `result` saying why
  // (kMissing or kFailed) when it cannot be.
  virtual std::unique_ptr<FileReader> open(std::string_view name, ReadResult& result) = 0;
  // At most `limit` bytes of the file; `truncated` tells that more follow.
  ReadResult read(std::string_view name, std::size_t limit = kWholeFile);
  // Replaces (or creates) one of the user's files with `bytes`, safely.
  virtual FileResult write(std::string_view name, std::string_view bytes) = 0;
  // Replaces (or creates) one of the program's own files with `bytes`, safely
  // and durably.
  virtual FileResult writeOwnFile(std::string_view name, std::string_view bytes) = 0;
  // As writeOwnFile, but without waiting for the bytes to reach the disk: for
  // the work files every compile writes afresh, which a crash costs no more
  // than a compile.
  virtual FileResult writeWorkFile(std::string_view name, std::string_view bytes) { return writeOwnFile(name, bytes); }
  // Creates a file that must not exist yet; fails when the name is taken.
  virtual FileResult create(std::string_view name, std::string_view bytes) = 0;
  virtual bool exists(std::string_view name) = 0;
  virtual FileResult remove(std::string_view name) = 0;
  // Never replaces another file: fails when `to` already names one (a change
  // of case alone is allowed).
  virtual FileResult rename(std::string_view from, std::string_view to) = 0;
  // Names of the regular files matching a DOS mask such as "*.TVX"
  // (case-insensitive), sorted.
  virtual std::vector<std::string> list(std::string_view mask) = 0;
  // The current directory's path, for display.
  virtual std::string currentDirectory() = 0;
};
