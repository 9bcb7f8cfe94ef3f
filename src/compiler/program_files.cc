/*
 * Decides whether a file name clashes with the program's own files or with a source of the current
 * compile. Every comparison goes through sameFile(), which trims both names first, so different
 * spellings of one file count as equal.
 */
#include "compiler/program_files.h"

#include <algorithm>

#include "compiler/shared/work_files.h"
#include "platform/file_names.h"

namespace {

bool sameFile(std::string_view a, std::string_view b) { return sameFileName(trimFileName(a), trimFileName(b)); }

}  // namespace

bool isProgramFile(std::string_view name) {
  // The settings, the editor's clipboard and its text while help is shown,
  // then the compile's own work files.
  static constexpr std::string_view kProgramFiles[] = {
      "tovak.ini",
      "tovak.tmp",
      "tovak__.tmp",
      WorkFiles::kCodeName,
      WorkFiles::kReferenceName,
      WorkFiles::kLinkedName,
      WorkFiles::kListingName,
      WorkFiles::kPatchedListingName,
  };
  return std::any_of(std::begin(kProgramFiles), std::end(kProgramFiles),
                     [&](std::string_view own) { return sameFile(own, name); });
}

void CompiledSources::addIncluded(std::string_view name) {
  // Keeps the first spelling of a file; a repeated include under an equal name adds nothing.
  if (std::none_of(included.begin(), included.end(), [&](const ShortStr& known) { return sameFile(known, name); }))
    included.emplace_back(name);
}

bool CompiledSources::protects(std::string_view name) const {
  // An empty main stands for no file, so it is skipped instead of being compared with the name.
  return isProgramFile(name) || (!main.empty() && sameFile(main, name)) ||
         std::any_of(included.begin(), included.end(), [&](const ShortStr& known) { return sameFile(known, name); });
}
