// FileLineReader: the lines of an open file, read a chunk at a time.
//
// For text files that are compiled line by line (included sources), so that
// a file costs one chunk of memory however long it is. The lines follow the
// rules of TextLineReader (text_file.h): a line ends at CR LF, at a lone CR
// or at a lone LF, a line end at the very end starts no further line, and a
// Ctrl+Z ends the text. Unlike it, a line longer than a short string holds is
// reported rather than cut, and so is a failed read. After either, or once
// the text has ended, no further line is read.
//
// The reader owns the FileReader it is given.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/short_str.h"

class FileLineReader {
 public:
  enum class Status {
    kLine,     // `line` holds the next line, without its end
    kEnd,      // no line is left
    kTooLong,  // the next line has more than 255 characters
    kFailed,   // the file could not be read; error() says why
  };

  explicit FileLineReader(std::unique_ptr<FileReader> reader);

  Status next(ShortStr& line);
  // Why the read failed (UTF-8, from the file layer).
  const std::string& error() const { return error_; }

 private:
  static constexpr std::size_t kChunk = 4096;

  // Reads the next chunk; false at the end of the file or on a failure.
  bool fill();
  Status finish(Status status);

  std::unique_ptr<FileReader> reader_;
  std::array<char, kChunk> chunk_{};
  std::size_t pos_ = 0;
  std::size_t size_ = 0;
  // The last line ended at a CR, whose LF may still follow.
  bool afterCr_ = false;
  bool finished_ = false;
  std::string error_;
};
