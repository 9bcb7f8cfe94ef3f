/*
 * Walks a message one UTF-8 character at a time, copying it or escaping its bytes.
 */
#include "app/error_output.h"

#include <ostream>

#include "platform/cp852.h"

namespace {

bool isControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code < 0xA0); }

void appendEscaped(std::string& out, std::string_view bytes) {
  constexpr std::string_view kHex = "0123456789abcdef";
  for (char ch : bytes) {
    // A plain char may be negative, and the shift would then index outside kHex. Byte 0xC3 gives
    // "\xc3".
    const auto byte = static_cast<unsigned char>(ch);
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
  }
}

}  // namespace

std::string escapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const cp852::Utf8Char ch = cp852::decodeUtf8(text);
    // A character cut off at the end of the text is as malformed as any.
    const std::size_t length = ch.length == 0 ? text.size() : ch.length;
    if (ch.valid && !isControl(ch.code)) {
      out.append(text.substr(0, length));
    } else {
      appendEscaped(out, text.substr(0, length));
    }
    // The length is at least 1 here, which makes the loop end.
    text.remove_prefix(length);
  }
  return out;
}

void printError(std::ostream& err, std::string_view message) { err << escapeControls(message) << '\n'; }
