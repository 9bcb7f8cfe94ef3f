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
// are written by write(): the file keeps its owner, group, mode and hard
// links (all its names show the new text); a symbolic link keeps pointing at
// it and the file it names gets the text (a dangling link is replaced by the
// new file). A file without write permission is refused and left as it is
// ("NAME: Permission denied"), by root too when it has no write bit at all;
// so is anything that is not a regular file. A failed write leaves the old
// text; should even putting it back fail, the error names the backup copy
// that holds it. The program's own files (work files, tovak.ini, the
// clipboard, the help swap file, code dumps) are written by writeOwnFile()
// and writeWorkFile(): a fresh regular file takes the name's place whatever
// stands there (a symbolic link, dangling or to a directory, a hard link, a
// file without write permission; only a directory is refused), nothing is
// followed, so no such write reaches outside the directory; they fail only
// when the directory refuses or the disk does.
//
// Only regular files are read, and opening never blocks (a FIFO or device
// is refused at once). Every error names the file and the reason.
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

struct [[nodiscard]] FileResult {
  bool ok = true;
  std::string error;  // why it failed, for the user (UTF-8)
  explicit operator bool() const { return ok; }
};

// What reading a whole file found.
struct [[nodiscard]] ReadResult {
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
  // Creates a file that must not exist yet, durably; fails when any entry
  // has the name in any case (a link too, even a dangling one), never
  // follows a link, and leaves no file behind when the write fails.
  virtual FileResult create(std::string_view name, std::string_view bytes) = 0;
  virtual bool exists(std::string_view name) = 0;
  // Removes the entry of that name: a link, never what it points to.
  virtual FileResult remove(std::string_view name) = 0;
  // Never replaces another file: fails when `to` already names one (a change
  // of case alone is allowed).
  virtual FileResult rename(std::string_view from, std::string_view to) = 0;
  // Names of the regular files matching a DOS mask such as "*.TVX"
  // (case-insensitive), sorted, into `names`; a directory that cannot be read
  // gives none, and the reason.
  virtual FileResult listMatching(std::string_view mask, std::vector<std::string>& names) = 0;
  // The same without the reason.
  std::vector<std::string> list(std::string_view mask);
  // The current directory's path, for display.
  virtual std::string currentDirectory() = 0;
};
