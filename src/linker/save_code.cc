/*
 * Turns code bytes into decimal text with a set number of values per line and writes it to the
 * file named in the settings.
 */
#include "linker/save_code.h"

#include "compiler/compile_context.h"
#include "platform/text.h"

std::string SaveCodeText(std::string_view code, unsigned mode) {
  const bool dataLines = mode == 255;
  const unsigned perLine = dataLines ? 10 : mode;
  std::string out = dataLines ? "data " : "";
  unsigned onLine = 0;
  for (char byte : code) {
    // Plain char may be signed, so the cast keeps byte 0xFF at 255 instead of letting it become a
    // negative number.
    out += wordToText(static_cast<unsigned char>(byte)).str();
    if (++onLine < perLine) {
      out += dataLines ? ',' : '\t';
      continue;
    }
    out += "\r\n";
    if (dataLines) out += "data ";
    onLine = 0;
  }
  return out;
}

FileResult WriteSaveCode(CompileContext& ctx) {
  const SaveCodeSettings& settings = ctx.saveCode;
  if (settings.mode == 0) return {};
  std::optional<std::string> code = ctx.files.read("tvx_2.tmp");
  if (!code) return FileResult{false, "tvx_2.tmp nelze přečíst"};
  return ctx.files.write(settings.fileName.view(), SaveCodeText(*code, settings.mode));
}
