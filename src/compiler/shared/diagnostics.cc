#include "compiler/shared/diagnostics.h"

namespace {

ShortStr cut(std::string_view text) { return ShortStr(text.substr(0, Diagnostics::kMessageLength)); }

}  // namespace

Status Diagnostics::report(std::string_view message, const ErrorPlace& place) {
  if (!ok()) return Status::failure();
  ShortStr text = cut(message);
  // An empty message would read as success; the caller meant a failure.
  if (text.empty()) text = "?";
  errorColumn = place.statementEnd > 0 ? static_cast<std::uint16_t>(place.statementEnd - 1) : 0;
  // The editor can only show the buffer line that holds the outermost
  // INCLUDE, so the message names the file the error really is in.
  if (!place.includedFile.empty()) {
    text = cut((text + " (ve vlozenem souboru " + place.includedFile + ")").view());
    errorColumn = place.includeColumn;
  }
  CompileError = text;
  return Status::failure();
}

Status Diagnostics::stop() {
  if (ok()) CompileError = " ";
  return Status::failure();
}
