// Files: the files of the current directory.
//
// Names are given as the program spells them (usually upper-case 8.3, maybe
// padded with blanks, which are never part of a name on disk). A name finds an
// existing file whatever the case of its name on disk; a new file is created
// with the name as given. Writing a whole file goes through a temporary file
// that is renamed over the old one, so a failed write leaves the old file
// intact. Empty names, "." and "..", and names holding "/", "\\" or control
// characters are refused. Failures come back as values with a reason a user
// can read.
//
// The real implementation is DiskFiles; tests use MemoryFiles from
// platform/testing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct FileResult {
  bool ok = true;
  std::string error;  // why it failed, for the user (UTF-8)
  explicit operator bool() const { return ok; }
};

class Files {
 public:
  virtual ~Files() = default;
  // The whole file's bytes, or nothing when it cannot be read.
  virtual std::optional<std::string> read(std::string_view name) = 0;
  // Replaces (or creates) the file with `bytes`, safely.
  virtual FileResult write(std::string_view name, std::string_view bytes) = 0;
  // Replaces the file as safely as write() does (never a half file), but
  // without waiting for the bytes to reach the disk: for the work files every
  // compile writes afresh, which a crash costs no more than a compile.
  virtual FileResult writeWorkFile(std::string_view name, std::string_view bytes) { return write(name, bytes); }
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
