#include "platform/files.h"

#include <algorithm>

std::vector<std::string> Files::list(std::string_view mask) {
  std::vector<std::string> names;
  // For callers that take a directory that cannot be read as an empty one.
  (void)listMatching(mask, names);
  return names;
}

ReadResult Files::read(std::string_view name, std::size_t limit) {
  ReadResult result;
  std::unique_ptr<FileReader> reader = open(name, result);
  if (!reader) return result;
  // One byte past the limit tells whether the file goes on.
  const std::size_t wanted = limit == kWholeFile ? kWholeFile : limit + 1;
  std::size_t used = 0;
  for (;;) {
    if (used == result.bytes.size()) {
      const std::size_t grown = std::max<std::size_t>(4096, 2 * used);
      result.bytes.resize(std::min(grown, wanted));
      if (used == result.bytes.size()) break;
    }
    std::string error;
    const std::size_t got = reader->read(result.bytes.data() + used, result.bytes.size() - used, error);
    if (!error.empty()) return {ReadResult::Status::kFailed, {}, false, error};
    if (got == 0) break;
    used += got;
  }
  result.bytes.resize(used);
  if (used > limit) {
    result.bytes.resize(limit);
    result.truncated = true;
  }
  return result;
}
