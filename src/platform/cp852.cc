/*
 * Converts between CP852 and UTF-8 with code points as the step between. toUtf8 looks up each byte
 * and encodes it; fromUtf8 takes characters off the front with decodeUtf8 and looks their codes up
 * in reverse. That loop ends because decodeUtf8 returns length 0 only for empty or cut text.
 */
#include "platform/cp852.h"

namespace cp852 {

void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

std::string toUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char ch : bytes) {
    auto byte = static_cast<unsigned char>(ch);
    appendUtf8(out, byte < 128 ? char32_t{byte} : char32_t{kHighHalf[byte - 128]});
  }
  return out;
}

Utf8Char decodeUtf8(std::string_view text) {
  if (text.empty()) return {};
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t extra = 0;
  char32_t smallest = 0;
  // C0 and C1 could only begin overlong forms, so they count as bad leads.
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
    smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    smallest = 0x10000;
  } else {
    return {0, 1, false};  // a stray continuation byte or a bad lead byte
  }
  // The shift leaves the lead's payload bits: 0x1F, 0x0F or 0x07. For C4 8D, 0xC4 gives 4, and the
  // next byte makes it 0x10D.
  char32_t code = lead & (0x3F >> extra);
  for (std::size_t k = 1; k <= extra; ++k) {
    if (k == text.size()) return {};
    const auto next = static_cast<unsigned char>(text[k]);
    // Only the lead is skipped, so the byte that broke the sequence is decoded afresh and may
    // start a character.
    if ((next & 0xC0) != 0x80) return {0, 1, false};
    code = (code << 6) | (next & 0x3F);
  }
  // E0 80 80 yields 0, below 0x800, and is skipped whole.
  if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {0, extra + 1, false};
  return {code, extra + 1, true};
}

std::string fromUtf8(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const Utf8Char ch = decodeUtf8(text);
    if (ch.length == 0) break;  // cut at the end
    text.remove_prefix(ch.length);
    if (!ch.valid) continue;
    if (int byte = ch.code < 128 ? static_cast<int>(ch.code) : fromUnicode(ch.code); byte >= 0) {
      out.push_back(static_cast<char>(byte));
    }
  }
  return out;
}

}  // namespace cp852
