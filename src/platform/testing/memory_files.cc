#include "platform/testing/memory_files.h"

#include "platform/file_names.h"

std::map<std::string, std::string>::iterator MemoryFiles::find(std::string_view name) {
  auto exact = files.find(std::string(name));
  if (exact != files.end()) return exact;
  for (auto it = files.begin(); it != files.end(); ++it) {
    if (sameFileName(it->first, name)) return it;  // map order: the first in byte order
  }
  return files.end();
}

std::optional<std::string> MemoryFiles::read(std::string_view name) {
  if (!prepareFileName(name)) return std::nullopt;
  auto it = find(name);
  if (it == files.end()) return std::nullopt;
  return it->second;
}

FileResult MemoryFiles::write(std::string_view name, std::string_view bytes) {
  if (FileResult valid = prepareFileName(name); !valid) return valid;
  if (!failWrites.empty()) return {false, failWrites};
  auto it = find(name);
  std::string stored = it == files.end() ? std::string(name) : it->first;
  files[stored] = std::string(bytes);
  writes.push_back({stored, std::string(bytes)});
  return {};
}

bool MemoryFiles::exists(std::string_view name) {
  return prepareFileName(name) && find(name) != files.end();
}

FileResult MemoryFiles::remove(std::string_view name) {
  if (FileResult valid = prepareFileName(name); !valid) return valid;
  auto it = find(name);
  if (it == files.end()) return {false, std::string(name) + ": No such file or directory"};
  files.erase(it);
  return {};
}

FileResult MemoryFiles::rename(std::string_view from, std::string_view to) {
  if (FileResult valid = prepareFileName(from); !valid) return valid;
  if (FileResult valid = prepareFileName(to); !valid) return valid;
  auto source = find(from);
  if (source == files.end()) return {false, std::string(from) + ": No such file or directory"};
  auto existing = find(to);
  if (existing != files.end() && existing != source) return {false, std::string(to) + ": File exists"};
  std::string bytes = std::move(source->second);
  files.erase(source);
  files[std::string(to)] = std::move(bytes);
  return {};
}

std::vector<std::string> MemoryFiles::list(std::string_view mask) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files) {
    if (matchesMask(name, mask)) names.push_back(name);
  }
  return names;
}
