// Text helpers used everywhere: accent folding and upper-casing in CP852,
// 16-bit decimal conversion, comma-separated fields and hexadecimal digits.
//
// Positions called 1-based count the way the program's short strings do:
// the first character is position 1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/short_str.h"

// An accented Czech letter to its plain letter of the same case; every other
// code unchanged.
std::uint8_t foldAccent(std::uint8_t ch);

namespace text_detail {
// upperNoAccent of every code, worked out once, so that the per-character
// scans of the compiler inline a look-up instead of calling a search.
extern const std::array<std::uint8_t, 256> kUpperNoAccent;
}  // namespace text_detail

// A byte of a text line as the program shows, saves and compiles it: control
// codes other than TAB become blanks.
inline char controlToBlank(char ch) { return static_cast<unsigned char>(ch) < 30 && ch != '\t' ? ' ' : ch; }

// ASCII a-z to A-Z, every other code unchanged: how answers and menu keys
// are compared.
inline std::uint8_t upperAscii(std::uint8_t ch) { return ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch; }

// ASCII a-z to A-Z; an accented Czech letter of either case to its plain
// capital; every other code unchanged.
inline std::uint8_t upperNoAccent(std::uint8_t ch) { return text_detail::kUpperNoAccent[ch]; }

// Upper-cases chars[start] .. chars[start + count - 1] with upperNoAccent,
// leaving every double-quoted run (quotes included) as it is; a quote not
// closed within the range leaves the rest of the range unchanged. The caller
// indexes: pass start - 1 for a 1-based position in a ShortStr.
void upcaseOutsideQuotes(char* chars, std::size_t start, std::size_t count);
// The whole text.
void upcaseOutsideQuotes(std::string& text);
void upcaseOutsideQuotes(ShortStr& text);

// The number of decimal digits of n.
constexpr std::size_t wordLength(std::uint16_t n) {
  return n >= 10000 ? 5 : n >= 1000 ? 4 : n >= 100 ? 3 : n >= 10 ? 2 : 1;
}

namespace text_detail {
// "00", "01" .. "99" back to back: numbers are written two digits a step.
inline constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int k = 0; k < 100; ++k) {
    pairs[static_cast<std::size_t>(2 * k)] = static_cast<char>('0' + k / 10);
    pairs[static_cast<std::size_t>(2 * k + 1)] = static_cast<char>('0' + k % 10);
  }
  return pairs;
}();
}  // namespace text_detail

// Writes the decimal text of n, without sign or padding (wordLength(n)
// characters), at `out` and returns the end: for text that is built in place
// without a string per number.
constexpr char* writeWord(char* out, std::uint16_t n) {
  char* const end = out + wordLength(n);
  char* at = end;
  unsigned rest = n;
  for (; rest >= 10; rest /= 100) {
    const std::size_t pair = rest % 100 * 2;
    *--at = text_detail::kDigitPairs[pair + 1];
    *--at = text_detail::kDigitPairs[pair];
  }
  if (at != out) *--at = static_cast<char>('0' + rest);
  return end;
}

// The decimal text of a 16-bit number, held in place: for the callers that
// append it somewhere at once.
class DecimalText {
 public:
  explicit DecimalText(std::uint16_t n)
      : length_(static_cast<std::size_t>(writeWord(digits_.data(), n) - digits_.data())) {}
  std::string_view view() const { return {digits_.data(), length_}; }

 private:
  std::array<char, 5> digits_{};
  std::size_t length_;
};

// The decimal text of n, without sign or padding.
ShortStr wordToText(std::uint16_t n);

// The decimal number in text from 1-based position pos: one comma there is
// skipped, then digits are taken up to the first other character. No digit
// gives 0; the value wraps modulo 65536.
std::uint16_t textToWord(std::string_view text, std::size_t pos = 1);

// Field n (from 0) of a comma-separated list, or `fallback` when the list has
// fewer fields. A comma between single quotes does not separate; a field in
// single quotes is returned without them.
ShortStr listField(std::string_view list, std::string_view fallback, int n);

// The separators of the word rule: TAB, blank, "*", "+", ",", "-", "/", ":"
// and "=".
bool isSeparator(std::uint8_t ch);

// Whether cursor column `c` (the cursor before character c + 1) of `line`
// starts a word: a separator before it and a non-separator after it, or a
// non-separator at column 0. Word moves of the editor and of input fields
// keep going while this is false.
bool isWordStart(std::string_view line, std::size_t c);

// The upper-case hexadecimal digit of the low four bits of `word`, which is
// then shifted right by four bits.
char hexDigit(std::uint16_t& word);

// Limits value to min..max; false (and value changed) when it was outside.
bool clampToRange(std::uint16_t& value, std::uint16_t min, std::uint16_t max);
