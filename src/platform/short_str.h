// ShortStr: a byte string that never holds more than 255 characters.
//
// Source lines, file names, messages and tokens are kept in this type. Every
// operation that would grow the text past 255 characters cuts the result at
// 255, the way a length-prefixed string of that capacity does. Bytes are CP852.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class ShortStr {
 public:
  static constexpr std::size_t kCapacity = 255;

  ShortStr() = default;
  ShortStr(std::string_view text) : text_(text.substr(0, kCapacity)) {}
  ShortStr(const char* text) : ShortStr(std::string_view(text)) {}
  ShortStr(std::size_t count, char ch) : text_(count < kCapacity ? count : kCapacity, ch) {}

  std::size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  char operator[](std::size_t index) const { return text_[index]; }
  char& operator[](std::size_t index) { return text_[index]; }
  unsigned char byte(std::size_t index) const { return static_cast<unsigned char>(text_[index]); }
  char back() const { return text_.back(); }

  std::string_view view() const { return text_; }
  const std::string& str() const { return text_; }
  operator std::string_view() const { return text_; }

  ShortStr substr(std::size_t pos, std::size_t count = std::string::npos) const {
    return pos >= text_.size() ? ShortStr() : ShortStr(std::string_view(text_).substr(pos, count));
  }
  ShortStr& append(std::string_view more) {
    text_.append(more.substr(0, kCapacity - text_.size()));
    return *this;
  }
  ShortStr& operator+=(std::string_view more) { return append(more); }
  ShortStr& operator+=(char ch) {
    if (text_.size() < kCapacity) text_.push_back(ch);
    return *this;
  }
  void push_back(char ch) { *this += ch; }
  // Inserts before index, cutting what no longer fits at the end.
  ShortStr& insert(std::size_t index, std::string_view more) {
    if (index > text_.size()) index = text_.size();
    text_.insert(index, more);
    if (text_.size() > kCapacity) text_.resize(kCapacity);
    return *this;
  }
  ShortStr& erase(std::size_t index, std::size_t count = std::string::npos) {
    if (index < text_.size()) text_.erase(index, count);
    return *this;
  }
  void resize(std::size_t count, char fill = ' ') { text_.resize(count < kCapacity ? count : kCapacity, fill); }
  void clear() { text_.clear(); }
  std::size_t find(std::string_view needle, std::size_t from = 0) const { return text_.find(needle, from); }
  std::size_t find(char ch, std::size_t from = 0) const { return text_.find(ch, from); }

  friend bool operator==(const ShortStr& a, const ShortStr& b) = default;
  friend bool operator==(const ShortStr& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const ShortStr& a, const char* b) { return a.view() == b; }
  friend ShortStr operator+(ShortStr a, std::string_view b) { return a.append(b); }

 private:
  std::string text_;
};
