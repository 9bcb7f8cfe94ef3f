// DiskFiles: the Files of one directory on the local file system.
//
// Names arrive as CP852 bytes and go to disk as UTF-8; names on disk that do
// not convert back to CP852 cannot be addressed and are not listed. A name
// that does not exist as spelt finds an existing entry of the same letters in
// another case ("DEMO.TVX" finds "demo.tvx"; among several such entries the
// first in byte order wins); a new file gets the name as given. Writes go to
// a unique temporary file beside the target, are synced (work files are not)
// and renamed over it, so a failed write leaves the old file as it was; an
// existing file keeps its on-disk name and its permission bits, and a symbolic
// link keeps pointing at the file it names. Error texts are UTF-8 and name the file and the reason.
//
// The object holds only the directory path and a counter for temporary names;
// it may be destroyed at any time.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

class DiskFiles : public Files {
 public:
  explicit DiskFiles(std::string directory = ".");

  std::unique_ptr<FileReader> open(std::string_view name, ReadResult& result) override;
  FileResult write(std::string_view name, std::string_view bytes) override;
  FileResult writeOwnFile(std::string_view name, std::string_view bytes) override;
  FileResult writeWorkFile(std::string_view name, std::string_view bytes) override;
  FileResult create(std::string_view name, std::string_view bytes) override;
  bool exists(std::string_view name) override;
  FileResult remove(std::string_view name) override;
  FileResult rename(std::string_view from, std::string_view to) override;
  std::vector<std::string> list(std::string_view mask) override;
  // The absolute path, converted to CP852 for display.
  std::string currentDirectory() override;

 private:
  // The on-disk (UTF-8) name of the existing entry that `name` finds.
  std::optional<std::string> findOnDisk(std::string_view name) const;
  std::string pathOf(std::string_view diskName) const;
  FileResult writeSafely(std::string_view name, std::string_view bytes, bool durable, bool followLink);
  FileResult writeReplacing(const std::string& target, std::string_view name, std::string_view bytes, bool durable);

  std::string directory_;
  unsigned temporaryCount_ = 0;
};
