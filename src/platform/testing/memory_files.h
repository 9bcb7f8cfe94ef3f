// MemoryFiles: an in-memory directory for tests of the code that uses Files.
//
// It follows the name rules of DiskFiles (trailing blanks trimmed, the same
// names refused, a name finds an existing file whatever its case, a new file
// keeps the name as given) and records every successful write in order. Set
// `failWrites` to a reason and every write fails with it, changing nothing,
// as a full disk or a read-only directory would. A name in `readErrors`
// exists but cannot be read (opening gives its reason); a name in `readOnly`
// refuses writes as a file without write permission does. Tests reach into `files`
// directly to seed or inspect the directory; keys are the names "on disk".
#pragma once

#include <map>
#include <set>
#include <optional>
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
  std::string failWrites;  // empty: writes succeed
  std::map<std::string, std::string> readErrors;  // stored name -> reason
  std::set<std::string> readOnly;                 // stored names
  std::string directory = "/tovak";

  std::unique_ptr<FileReader> open(std::string_view name, ReadResult& result) override;
  FileResult write(std::string_view name, std::string_view bytes) override;
  FileResult writeOwnFile(std::string_view name, std::string_view bytes) override { return write(name, bytes); }
  FileResult create(std::string_view name, std::string_view bytes) override;
  bool exists(std::string_view name) override;
  FileResult remove(std::string_view name) override;
  FileResult rename(std::string_view from, std::string_view to) override;
  std::vector<std::string> list(std::string_view mask) override;
  std::string currentDirectory() override { return directory; }

 private:
  // The stored file that a trimmed, valid name finds.
  std::map<std::string, std::string>::iterator find(std::string_view name);
};
