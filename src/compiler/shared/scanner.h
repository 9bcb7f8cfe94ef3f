// Scanner: a cursor over one statement text.
//
// Every stage reads statement texts (CP852, upper case outside double
// quotes) by 1-based positions. The scanner holds the text and the position
// reached, and gives every reader one rule for what lies past either end of the text:
// kPastEnd, a character no scan stops at. A caller that must tell the end
// from a NUL in the text asks atEnd.
//
// The free readers below work on a text and a position for the callers that
// keep their own; the scanner's members are the same readers at its
// position.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace scanner_detail {
// isNameChar of every code, worked out once: names are read character by
// character everywhere in the compiler.
extern const std::array<bool, 256> kNameChars;
}  // namespace scanner_detail

inline constexpr char kPastEnd = '\0';

// The character at 1-based `pos`; kPastEnd past either end.
inline char charAt(std::string_view text, std::size_t pos) {
  return pos >= 1 && pos <= text.size() ? text[pos - 1] : kPastEnd;
}

inline bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

// Name characters: ASCII letters and digits, "_" and the lower-case Czech
// letters of CP852.
inline bool isNameChar(std::uint8_t ch) { return scanner_detail::kNameChars[ch]; }
inline bool isNameChar(char ch) { return isNameChar(static_cast<std::uint8_t>(ch)); }

// The longest prefix of name characters.
std::string_view leadingName(std::string_view text);

// Whether `word` stands at 1-based `pos`.
inline bool wordAt(std::string_view text, std::size_t pos, std::string_view word) {
  return pos >= 1 && pos - 1 + word.size() <= text.size() && text.compare(pos - 1, word.size(), word) == 0;
}

inline bool textBeginsWith(std::string_view text, std::string_view prefix) {
  // The dispatch tries many words on every statement; the first letter
  // settles most of them.
  if (text.size() < prefix.size()) return false;
  return prefix.empty() || (text[0] == prefix[0] && text.substr(0, prefix.size()) == prefix);
}

// The text from 1-based position `pos` on; empty when pos is past its end.
inline std::string_view textFrom(std::string_view text, std::size_t pos) {
  return pos >= 1 && pos <= text.size() ? text.substr(pos - 1) : std::string_view();
}

// The 1-based position of the double quote that closes the one at `open`,
// or 0 when the text ends first.
inline std::size_t closingQuoteAt(std::string_view text, std::size_t open) {
  const std::size_t close = text.find('"', open);
  return close == std::string_view::npos ? 0 : close + 1;
}

// One literal at `pos` (blanks and commas before it are skipped): binary
// (%0101), hexadecimal ($1F), a quoted character ("A") or pair ("AB"), or
// decimal. `size` is 0 when there is none, 1 for a byte, 2 for a word (more
// for a hexadecimal literal with five or more digits). On success pos moves
// past the literal.
std::uint16_t ParseNumber(std::string_view text, std::size_t& pos, int& size);

// The operators between terms. Constant operands know the signs and the
// words; expressions also the doubled and the logical signs.
enum class Operators : std::uint8_t { kConstant, kExpression };

// The operator at `pos`, or 0 when none stands there; pos moves past it. A
// word operator is told by its first letter, which is also its code; "//"
// is 'M', "**" 'L', "&" 'A', "^" 'X' and "|" 'O'.
char readOperator(std::string_view text, std::size_t& pos, Operators set);

class Scanner {
 public:
  explicit Scanner(std::string_view text, std::size_t pos = 1) : text_(text), pos_(pos) {}

  std::string_view text() const { return text_; }
  std::size_t pos() const { return pos_; }
  void advance(std::size_t count = 1) { pos_ += count; }

  bool atEnd() const { return pos_ > text_.size(); }
  char peek(std::size_t ahead = 0) const { return charAt(text_, pos_ + ahead); }
  std::string_view rest() const { return textFrom(text_, pos_); }
  bool lookingAt(std::string_view word) const { return wordAt(text_, pos_, word); }
  // Moves past `word` when it stands at the position.
  bool skipWord(std::string_view word) {
    if (!lookingAt(word)) return false;
    pos_ += word.size();
    return true;
  }
  void skipBlanks() {
    while (peek() == ' ' && !atEnd()) ++pos_;
  }

  std::string_view readName() {
    const std::string_view name = leadingName(rest());
    pos_ += name.size();
    return name;
  }
  // A literal as ParseNumber reads it; size 0 and the position kept when
  // there is none.
  std::uint16_t readNumber(int& size) {
    std::size_t end = pos_;
    const std::uint16_t value = ParseNumber(text_, end, size);
    if (size > 0) pos_ = end;
    return value;
  }
  // The double-quoted text at the position, quotes included; an unclosed
  // one runs to the end. Empty when no quote stands there.
  std::string_view readQuoted() {
    if (peek() != '"' || atEnd()) return {};
    const std::size_t start = pos_;
    const std::size_t close = closingQuoteAt(text_, pos_);
    pos_ = close == 0 ? text_.size() + 1 : close + 1;
    return text_.substr(start - 1, pos_ - start);
  }
  char readOperator(Operators set) { return ::readOperator(text_, pos_, set); }

 private:
  std::string_view text_;
  std::size_t pos_;
};
