// AppendFile: a file that text is only ever added to, such as the trace of
// the serial line that the user asks for with a path of their own.
//
// Unlike the files of the current directory (Files), the path is the user's
// and may lead anywhere; the file is created when it is missing (mode 0644
// less the umask) and otherwise kept, every text going to its end. Each
// append is one write, so the lines of two programs tracing into the same
// file do not mix within a line.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"

class AppendFile {
 public:
  AppendFile() = default;
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;
  ~AppendFile();

  // The error names the path and the reason (UTF-8).
  FileResult open(const std::string& path);
  bool isOpen() const { return fd_ >= 0; }
  // Adds `text`; a write that fails is dropped (the first failure is kept in
  // `error`), since what is traced matters more than the trace.
  void append(std::string_view text);
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  std::string path_;
  std::string error_;
};
