/*
 * Models a directory as a map from stored name to bytes. Operations on a name pass it through
 * prepareFileName first, look it up with find and go on with the stored spelling, which also keys
 * the read-only and read-error tables. All writes end in store, which changes the map and the
 * write record only after its checks have passed.
 */
#include "platform/testing/memory_files.h"

#include "platform/file_names.h"

std::map<std::string, std::string>::iterator MemoryFiles::find(std::string_view name) {
  // The exact spelling wins, because a directory seeded by hand may hold several names that
  // sameFileName takes as equal.
  auto exact = files.find(std::string(name));
  if (exact != files.end()) return exact;
  for (auto it = files.begin(); it != files.end(); ++it) {
    if (sameFileName(it->first, name)) return it;  // map order: the first in byte order
  }
  return files.end();
}

namespace {

// Reads a copy of the file as it was when it was opened.
class MemoryReader : public FileReader {
 public:
  MemoryReader(std::string bytes, std::size_t& bytesRead) : bytes_(std::move(bytes)), bytesRead_(bytesRead) {}
  std::size_t read(char* buffer, std::size_t size, std::string&) override {
    // copy returns the number of characters it could take, so the last chunk may be short and a
    // read at the end gives 0. position_ never passes the size, which would make copy throw.
    const std::size_t count = bytes_.copy(buffer, size, position_);
    position_ += count;
    bytesRead_ += count;
    return count;
  }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
  // Refers to the counter inside MemoryFiles, so a reader must not outlive the object that opened
  // it.
  std::size_t& bytesRead_;
};

}  // namespace

std::unique_ptr<FileReader> MemoryFiles::open(std::string_view name, ReadResult& result) {
  if (FileResult valid = prepareFileName(name); !valid) {
    result = {ReadResult::Status::kFailed, {}, false, valid.error};
    return nullptr;
  }
  auto it = find(name);
  if (it == files.end()) {
    result = {ReadResult::Status::kMissing, {}, false, std::string(name) + ": No such file or directory"};
    return nullptr;
  }
  if (auto error = readErrors.find(it->first); error != readErrors.end()) {
    result = {ReadResult::Status::kFailed, {}, false, it->first + ": " + error->second};
    return nullptr;
  }
  result = {};
  return std::make_unique<MemoryReader>(it->second, bytesRead);
}

FileResult MemoryFiles::create(std::string_view name, std::string_view bytes) {
  if (FileResult valid = prepareFileName(name); !valid) return valid;
  if (find(name) != files.end()) return {false, std::string(name) + ": File exists"};
  return store(name, bytes, true);
}

FileResult MemoryFiles::store(std::string_view name, std::string_view bytes, bool fresh) {
  if (FileResult valid = prepareFileName(name); !valid) return valid;
  if (!failWrites.empty()) return {false, failWrites};
  // Looked up by the name being written, not by the stored spelling, so its case must match the
  // key.
  if (auto failing = failWritesOf.find(std::string(name)); failing != failWritesOf.end()) {
    return {false, failing->first + ": " + failing->second};
  }
  auto it = find(name);
  // An existing file keeps its spelling: writing "a.txt" over a stored "A.TXT" updates "A.TXT".
  std::string stored = it == files.end() ? std::string(name) : it->first;
  if (fresh) {
    forget(stored);
  } else if (readOnly.count(stored) != 0) {
    return {false, stored + ": Permission denied"};
  }
  files[stored] = std::string(bytes);
  writes.push_back({stored, std::string(bytes)});
  return {};
}

void MemoryFiles::forget(const std::string& stored) {
  readOnly.erase(stored);
  readErrors.erase(stored);
}

bool MemoryFiles::exists(std::string_view name) { return prepareFileName(name) && find(name) != files.end(); }

FileResult MemoryFiles::remove(std::string_view name) {
  if (FileResult valid = prepareFileName(name); !valid) return valid;
  auto it = find(name);
  if (it == files.end()) return {false, std::string(name) + ": No such file or directory"};
  // The argument is the key inside the map node, so this must run before erase destroys that node.
  forget(it->first);
  files.erase(it);
  return {};
}

FileResult MemoryFiles::rename(std::string_view from, std::string_view to) {
  if (FileResult valid = prepareFileName(from); !valid) return valid;
  if (FileResult valid = prepareFileName(to); !valid) return valid;
  auto source = find(from);
  if (source == files.end()) return {false, std::string(from) + ": No such file or directory"};
  auto existing = find(to);
  // Finding the source itself under the new name is allowed, so a rename can change just the case.
  if (existing != files.end() && existing != source) return {false, std::string(to) + ": File exists"};
  std::string bytes = std::move(source->second);
  // The knobs describe the file and go with it.
  if (readOnly.erase(source->first) != 0) readOnly.insert(std::string(to));
  if (auto error = readErrors.extract(source->first); !error.empty()) {
    error.key() = std::string(to);
    readErrors.insert(std::move(error));
  }
  // Erased before the new entry is made: if both names are identical, the other order would delete
  // the renamed file.
  files.erase(source);
  files[std::string(to)] = std::move(bytes);
  return {};
}

FileResult MemoryFiles::listMatching(std::string_view mask, std::vector<std::string>& names) {
  names.clear();
  if (!listError.empty()) return {false, directory + ": " + listError};
  for (const auto& [name, bytes] : files) {
    if (matchesMask(name, mask)) names.push_back(name);
  }
  return {};
}
