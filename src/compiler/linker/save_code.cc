/*
 * Turns code bytes into decimal text in one pass, a counter of the values on the current line
 * deciding between a separator and a line break.
 */
#include "compiler/linker/save_code.h"

#include <algorithm>

#include "platform/text.h"

std::string SaveCodeText(std::string_view code, unsigned mode) {
  const bool dataLines = mode == 255;
  const unsigned perLine = dataLines ? 10 : mode;
  constexpr std::string_view kDataLine = "data ";
  std::string out(dataLines ? kDataLine : "");
  // At most three digits and a separator for a value, a line start for ten.
  out.reserve(out.size() + code.size() * 4 + (code.size() / std::max(perLine, 1u) + 1) * (kDataLine.size() + 2));
  unsigned onLine = 0;
  for (char byte : code) {
    char digits[3];
    // Without the cast, byte 0xFF would become -1 instead of 255 where char is signed.
    out.append(digits, static_cast<std::size_t>(writeWord(digits, static_cast<unsigned char>(byte)) - digits));
    if (++onLine < perLine) {
      out += dataLines ? ',' : '\t';
      continue;
    }
    out += "\r\n";
    if (dataLines) out += kDataLine;
    onLine = 0;
  }
  return out;
}
