// CP852, the code page of every text inside the program, and its conversion
// to and from Unicode at the program's edges.
//
// `_cp852` turns a UTF-8 source literal into its CP852 bytes at compile time,
// so Czech texts in the code read as they are shown:
//     showErrorLine("SOUBOR NENÍ ZOBRAZEN CELÝ"_cp852);
// A literal holding a character that CP852 lacks does not compile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cp852 {

// Unicode code points of the bytes 128 to 255.
// clang-format off
inline constexpr std::array<char16_t, 128> kHighHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7,
    0x0142, 0x00EB, 0x0150, 0x0151, 0x00EE, 0x0179, 0x00C4, 0x0106,
    0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A,
    0x015B, 0x00D6, 0x00DC, 0x0164, 0x0165, 0x0141, 0x00D7, 0x010D,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0104, 0x0105, 0x017D, 0x017E,
    0x0118, 0x0119, 0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x011A,
    0x015E, 0x2563, 0x2551, 0x2557, 0x255D, 0x017B, 0x017C, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x0102, 0x0103,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x0111, 0x0110, 0x010E, 0x00CB, 0x010F, 0x0147, 0x00CD, 0x00CE,
    0x011B, 0x2518, 0x250C, 0x2588, 0x2584, 0x0162, 0x016E, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161,
    0x0154, 0x00DA, 0x0155, 0x0170, 0x00FD, 0x00DD, 0x0163, 0x00B4,
    0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159, 0x25A0, 0x00A0,
};
// clang-format on

// The glyphs a text screen shows for the control codes 0 to 31 and 127.
// clang-format off
inline constexpr std::array<char16_t, 32> kControlGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
// clang-format on

// The character a screen cell holding `byte` shows.
constexpr char32_t glyph(std::uint8_t byte) {
  if (byte < 32) return kControlGlyphs[byte];
  if (byte == 127) return 0x2302;
  if (byte < 128) return byte;
  return kHighHalf[byte - 128];
}

// The CP852 byte of a typed or literal character: printable ASCII and the
// upper half only; -1 when CP852 has no such character.
constexpr int fromUnicode(char32_t code) {
  if (code >= 32 && code < 127) return static_cast<int>(code);
  if (code < 128) return code == '\t' || code == '\r' || code == '\n' ? static_cast<int>(code) : -1;
  for (std::size_t i = 0; i < kHighHalf.size(); ++i) {
    if (kHighHalf[i] == code) return static_cast<int>(128 + i);
  }
  return -1;
}

// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t code);

// CP852 bytes to UTF-8 text (control codes pass through unchanged).
std::string toUtf8(std::string_view bytes);

// UTF-8 text to CP852; characters CP852 lacks, and malformed sequences, are dropped.
std::string fromUtf8(std::string_view text);

// The UTF-8 character at the front of `text`. `length` 0: the bytes there are
// a correct but cut beginning, more must come. A malformed byte, an overlong
// form or a surrogate gives `valid` false with the length to skip.
struct Utf8Char {
  char32_t code = 0;
  std::size_t length = 0;
  bool valid = false;
};
Utf8Char decodeUtf8(std::string_view text);

namespace detail {

template <std::size_t N>
struct Utf8Literal {
  char bytes[N] = {};
  consteval Utf8Literal(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i) bytes[i] = text[i];
  }
};

template <std::size_t N>
struct Converted {
  char bytes[N] = {};
  std::size_t length = 0;
};

template <std::size_t N>
consteval Converted<N> convert(const Utf8Literal<N>& literal) {
  Converted<N> out;
  std::size_t i = 0;
  const std::size_t end = N - 1;  // the terminating NUL
  while (i < end) {
    auto lead = static_cast<unsigned char>(literal.bytes[i]);
    char32_t code = 0;
    std::size_t extra = 0;
    if (lead < 0x80) {
      code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      code = lead & 0x1F;
      extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
      code = lead & 0x0F;
      extra = 2;
    } else {
      throw "literal is not CP852 text";
    }
    for (std::size_t k = 1; k <= extra; ++k) {
      if (i + k >= end) throw "truncated UTF-8 in literal";
      code = (code << 6) | (static_cast<unsigned char>(literal.bytes[i + k]) & 0x3F);
    }
    i += extra + 1;
    int byte = code < 128 ? static_cast<int>(code) : fromUnicode(code);
    if (byte < 0) throw "character missing from CP852";
    out.bytes[out.length++] = static_cast<char>(byte);
  }
  return out;
}

template <Utf8Literal L>
inline constexpr auto kConverted = convert(L);

}  // namespace detail
}  // namespace cp852

template <cp852::detail::Utf8Literal L>
consteval std::string_view operator""_cp852() {
  return {cp852::detail::kConverted<L>.bytes, cp852::detail::kConverted<L>.length};
}
