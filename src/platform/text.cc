/*
 * Folds and upper-cases CP852 bytes, converts 16-bit numbers and picks fields out of
 * comma-separated lists. The functions keep no state between calls. textToWord and listField
 * report no errors: input that does not fit their form still gives a value, such as 0 or the
 * fallback.
 */
#include "platform/text.h"

#include <array>
#include <cstring>

namespace {

// Accented Czech letters (CP852) with their plain letter of the same case.
constexpr std::array<std::array<std::uint8_t, 2>, 30> kAccents = {{
    {130, 'e'}, {216, 'e'}, {144, 'E'}, {183, 'E'}, {133, 'u'}, {163, 'u'}, {222, 'U'}, {233, 'U'},
    {160, 'a'}, {181, 'A'}, {161, 'i'}, {214, 'I'}, {162, 'o'}, {224, 'O'}, {159, 'c'}, {172, 'C'},
    {212, 'd'}, {210, 'D'}, {229, 'n'}, {213, 'N'}, {253, 'r'}, {252, 'R'}, {231, 's'}, {230, 'S'},
    {156, 't'}, {155, 'T'}, {236, 'y'}, {237, 'Y'}, {167, 'z'}, {166, 'Z'},
}};

constexpr std::uint8_t foldAccentOf(std::uint8_t ch) {
  if (ch < 128) return ch;
  for (const auto& [accented, plain] : kAccents) {
    if (accented == ch) return plain;
  }
  return ch;
}

constexpr std::array<std::uint8_t, 256> upperNoAccentTable() {
  std::array<std::uint8_t, 256> table{};
  for (unsigned code = 0; code < 256; ++code) {
    const auto ch = static_cast<std::uint8_t>(code);
    const std::uint8_t plain = foldAccentOf(ch);
    if (ch < 128) {
      table[code] = ch >= 'a' && ch <= 'z' ? static_cast<std::uint8_t>(ch - 32) : ch;
    } else {
      // Codes without a pair must be kept before 32 is taken off: 200 stays 200, while 130 folds
      // to 'e' and becomes 'E', and 144 folds to 'E' and needs no change.
      table[code] = plain == ch || plain < 'a' ? plain : static_cast<std::uint8_t>(plain - 32);
    }
  }
  return table;
}

}  // namespace

const std::array<std::uint8_t, 256> text_detail::kUpperNoAccent = upperNoAccentTable();

std::uint8_t foldAccent(std::uint8_t ch) { return foldAccentOf(ch); }

void upcaseOutsideQuotes(char* chars, std::size_t start, std::size_t count) {
  char* at = chars + start;
  char* const end = at + count;
  for (; at != end; ++at) {
    if (*at == '"') {
      // On to the closing quote; without one the rest stays as it is.
      at = static_cast<char*>(std::memchr(at + 1, '"', static_cast<std::size_t>(end - at - 1)));
      if (at == nullptr) return;
    } else {
      *at = static_cast<char>(upperNoAccent(static_cast<std::uint8_t>(*at)));
    }
  }
}

void upcaseOutsideQuotes(std::string& text) { upcaseOutsideQuotes(text.data(), 0, text.size()); }

void upcaseOutsideQuotes(ShortStr& text) {
  if (!text.empty()) upcaseOutsideQuotes(&text[0], 0, text.size());
}

ShortStr wordToText(std::uint16_t n) { return ShortStr(DecimalText(n).view()); }

std::uint16_t textToWord(std::string_view text, std::size_t pos) {
  std::size_t i = pos == 0 ? 0 : pos - 1;
  if (i < text.size() && text[i] == ',') ++i;
  std::uint16_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Wraps as it goes: "65537" reaches 6553, then 65537, which is kept as 1.
    value = static_cast<std::uint16_t>(value * 10 + (text[i] - '0'));
  }
  return value;
}

ShortStr listField(std::string_view list, std::string_view fallback, int n) {
  // Find the n-th separating comma; the last character is never examined.
  std::size_t pos = 0;
  int commas = 0;
  bool quoted = false;
  // Ends with pos just after the n-th comma. A comma in last place is not counted, so field 1 of
  // "a," is the fallback. With n at 0 the loop does not run and the field starts at 0.
  while (commas < n && pos + 1 < list.size()) {
    if (list[pos] == '\'') {
      quoted = !quoted;
    } else if (list[pos] == ',' && !quoted) {
      ++commas;
    }
    ++pos;
  }
  if (commas < n) return ShortStr(fallback);

  const std::size_t start = pos;
  for (std::size_t i = start; i < list.size(); ++i) {
    if (list[i] == '\'') {
      quoted = !quoted;
    } else if (list[i] == ',' && !quoted) {
      // In 'ab',c the comma is at index 4, so two characters from index 1 are taken: ab.
      if (list[start] == '\'') {
        // Without the opening quote and the character before the comma.
        return i - start < 2 ? ShortStr() : ShortStr(list.substr(start + 1, i - start - 2));
      }
      return ShortStr(list.substr(start, i - start));
    }
  }
  // No comma ended the field, so it runs to the end of the list. Each quote is dropped
  // independently, so 'ab without its closing quote also gives ab.
  std::string_view rest = list.substr(start);
  if (!rest.empty() && rest.front() == '\'') rest.remove_prefix(1);
  if (!rest.empty() && rest.back() == '\'') rest.remove_suffix(1);
  return ShortStr(rest);
}

bool isSeparator(std::uint8_t ch) {
  return ch == '\t' || ch == ' ' || ch == '*' || ch == '+' || ch == ',' || ch == '-' || ch == '/' || ch == ':' ||
         ch == '=';
}

bool isWordStart(std::string_view line, std::size_t c) {
  // At or past the end there is no word start, so a loop that moves while this is false needs its
  // own stop there.
  if (c >= line.size()) return false;
  const bool separatorBefore = c == 0 || isSeparator(static_cast<std::uint8_t>(line[c - 1]));
  return separatorBefore && !isSeparator(static_cast<std::uint8_t>(line[c]));
}

char hexDigit(std::uint16_t& word) {
  // Digits come lowest first, so text in reading order is filled from the right: 0x1A2F gives F,
  // 2, A, 1.
  char digit = "0123456789ABCDEF"[word & 15];
  word = static_cast<std::uint16_t>(word >> 4);
  return digit;
}

bool clampToRange(std::uint16_t& value, std::uint16_t min, std::uint16_t max) {
  if (value < min) {
    value = min;
    return false;
  }
  if (value > max) {
    value = max;
    return false;
  }
  return true;
}
