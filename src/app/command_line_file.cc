#include "app/command_line_file.h"

#include "platform/cp852.h"
#include "platform/file_name_rule.h"
#include "platform/file_names.h"
#include "platform/text.h"

namespace {

// The reason a read failed without the file name that the file layer puts in
// front of it, so that the message can name the file as the user typed it.
std::string_view readFailureReason(std::string_view error, std::string_view name) {
  const std::size_t colon = error.find(": ");
  if (colon != std::string_view::npos && sameFileName(error.substr(0, colon), name)) {
    return error.substr(colon + 2);
  }
  return error;
}

}  // namespace

CommandLineFileResult parseCommandLineFile(std::string_view typed) {
  CommandLineFileResult result;
  CommandLineFile& file = result.file;
  file.shown = std::string(typed);
  const std::size_t slash = typed.rfind('/');
  std::string_view fileName = typed;
  if (slash != std::string_view::npos) {
    file.directory = std::string(typed.substr(0, slash == 0 ? 1 : slash));
    fileName = typed.substr(slash + 1);
  }
  file.typedName = cp852::fromUtf8(fileName);
  file.name = file.typedName;
  upcaseOutsideQuotes(file.name);
  file.name = std::string(trimFileName(file.name));
  // A character that CP852 lacks, or bytes that are not UTF-8, would be
  // dropped by the conversion and leave the name of another file.
  if (cp852::toUtf8(file.typedName) != fileName || !isShortFileName(file.name)) {
    result.error = file.shown +
                   ": not a DOS file name (at most 8 characters, \".\" and at most 3 more; letters, digits, \"_\""
                   " and \"-\", not starting with a digit, \"_\" or \"-\")";
  }
  return result;
}

std::string checkCommandLineFile(Files& files, const CommandLineFile& file) {
  ReadResult opened;
  if (files.open(file.name, opened)) return {};
  if (opened.status == ReadResult::Status::kFailed) return cannotReadMessage(file, opened.error);
  if (file.typedName != file.name && files.exists(file.typedName)) {
    const std::string name = cp852::toUtf8(file.name);
    return file.shown + ": file names are taken in plain capitals, and no file " + name +
           " exists; rename the file to " + name;
  }
  return {};
}

std::string cannotReadMessage(const CommandLineFile& file, std::string_view readError) {
  return "cannot read " + file.shown + ": " + std::string(readFailureReason(readError, file.name));
}
