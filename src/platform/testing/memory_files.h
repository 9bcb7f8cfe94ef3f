// MemoryFiles: an in-memory directory for tests of the code that uses Files.
//
// It follows the name rules of DiskFiles (trailing blanks trimmed, the same
// names refused, a name finds an existing file whatever its case, a new file
// keeps the name as given, create() never takes a name in use) and records
// every successful write in order. Set `failWrites` to a reason and every
// write fails with it, changing nothing, as a full disk or a read-only
// directory would; a name in `failWritesOf` fails every kind of write of that
// one name with its reason, as a full disk meeting that file would. The knobs `readErrors` and `readOnly` describe the
// file stored under a name: one in `readErrors` exists but cannot be read (opening gives its reason); one in `readOnly`
// refuses write() with "NAME: Permission denied", as a file without write permission does. The program's own files
// (writeOwnFile, writeWorkFile) and create() put a fresh file in the name's
// place, so they are not refused and drop the name's knobs; removing a file
// drops them too, renaming moves them with it. Links, owners and the disk's
// syncing are not modelled. Set
// `listError` to a reason and the directory cannot be listed. Tests reach into `files` directly to seed or
// inspect the directory; keys are the names "on disk".
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

class MemoryFiles : public Files {
 public:
  struct Write {
    std::string name;  // as stored, after lookup
    std::string bytes;
  };

  std::map<std::string, std::string> files;
  std::vector<Write> writes;
  std::string failWrites;                           // empty: writes succeed
  std::map<std::string, std::string> readErrors;    // stored name -> reason
  std::set<std::string> readOnly;                   // stored names
  std::map<std::string, std::string> failWritesOf;  // name as written -> reason
  std::size_t bytesRead = 0;                        // every byte handed out by readers, for bounds on reading
  std::string directory = "/tovak";
  std::string listError;  // not empty: the directory cannot be listed, for this reason

  std::unique_ptr<FileReader> open(std::string_view name, ReadResult& result) override;
  FileResult write(std::string_view name, std::string_view bytes) override { return store(name, bytes, false); }
  FileResult writeOwnFile(std::string_view name, std::string_view bytes) override { return store(name, bytes, true); }
  FileResult create(std::string_view name, std::string_view bytes) override;
  bool exists(std::string_view name) override;
  FileResult remove(std::string_view name) override;
  FileResult rename(std::string_view from, std::string_view to) override;
  FileResult listMatching(std::string_view mask, std::vector<std::string>& names) override;
  std::string currentDirectory() override { return directory; }

 private:
  // The stored file that a trimmed, valid name finds.
  std::map<std::string, std::string>::iterator find(std::string_view name);
  // Every write; a `fresh` file takes the name's place as a new, readable and
  // writable file, the others keep what the file was.
  FileResult store(std::string_view name, std::string_view bytes, bool fresh);
  // Drops the knobs of a stored name whose file is gone or replaced.
  void forget(const std::string& stored);
};
