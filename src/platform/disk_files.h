// DiskFiles: the Files of one directory on the local file system.
//
// Names arrive as CP852 bytes and go to disk as UTF-8; names on disk that do
// not convert back to CP852 cannot be addressed and are not listed. A name
// that does not exist as spelt finds an existing entry of the same letters in
// another case ("DEMO.TVX" finds "demo.tvx"; among several such entries the
// first in byte order wins); a new file gets the name as given.
//
// Writes go to a unique hidden temporary file in the directory
// (".name.PID-N.tmp"), are synced (work files are not) and renamed over the
// name, so a failed write leaves the old file as it was and a link standing at
// the name is replaced, not followed. A user's file is replaced this way only
// when that keeps everything: it has one name, is not reached through a
// symbolic link, and the new file can be given its owner and group (fchown:
// root, or its owner in one of its groups) and mode. Otherwise it is written in
// place: a backup copy of the old text is made beside the name
// (".name.PID-N.bak", synced), the file is truncated, written and synced, and
// the backup removed; a failed write puts the old text back and removes the
// backup, and only when even that fails is the backup left and named in the
// error. Extended attributes and ACLs are not carried over by a rename. Write
// permission is what faccessat() grants the effective user, except that root is
// refused a file with no write bit at all. Error texts are UTF-8 and name the
// file and the reason.
//
// The object holds only the directory path and a counter for temporary names;
// it may be destroyed at any time.
#pragma once

#include <sys/types.h>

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
  FileResult listMatching(std::string_view mask, std::vector<std::string>& names) override;
  // The absolute path, converted to CP852 for display.
  std::string currentDirectory() override;

 private:
  // The on-disk (UTF-8) name of the existing entry that `name` finds.
  std::optional<std::string> findOnDisk(std::string_view name) const;
  std::string pathOf(std::string_view diskName) const;
  enum class Kind {
    kUser,  // write()
    kOwn,   // writeOwnFile()
    kWork,  // writeWorkFile(): not synced
  };
  // The one write: chooses between replacing by rename and rewriting in place.
  FileResult store(std::string_view name, std::string_view bytes, Kind kind);
  // Writes the user's file in place after a backup copy beside it.
  FileResult rewriteInPlace(const std::string& path, const std::string& diskName, std::string_view name,
                            std::string_view bytes);
  // Opens a new hidden file named after `base` in the directory, setting
  // `path`; -1 with errno on failure.
  int createTemporary(std::string_view base, std::string_view suffix, mode_t mode, std::string& path);

  std::string directory_;
  unsigned temporaryCount_ = 0;
};
