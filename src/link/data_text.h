// DataText: the text of a data file, made from the bytes the module sends.
//
// Every `itemBytes` bytes make one item, written as a decimal number: one
// byte as it is; two bytes low byte first, as a signed 16-bit number; three
// bytes most significant first; four bytes most significant first, as a
// signed 32-bit number. Items of a row are separated by a TAB; a row ends
// (CR LF) once it holds its number of items: `itemsFirstRow` for the first
// row (0 means as many as the other rows), `itemsOtherRows` for the rest.
// The row count is looked at after every byte, so with 0 items per row and
// items of several bytes a line end comes after the very first byte. No line
// end follows the last item.
#pragma once

#include <cstdint>
#include <string>

struct DataLayout {
  std::uint16_t itemBytes = 1;       // 1 to 4
  std::uint16_t itemsFirstRow = 4;   // 0 to 127
  std::uint16_t itemsOtherRows = 1;  // 0 to 127
};

class DataText {
 public:
  // REQUIRES: layout.itemBytes is 1 to 4.
  explicit DataText(DataLayout layout);

  void store(std::uint8_t byte);
  const std::string& text() const { return text_; }

 private:
  DataLayout layout_;
  std::string text_;
  std::uint32_t accumulator_ = 0;
  std::uint16_t itemByteCount_ = 0;  // bytes of the current item before this one
  std::uint16_t rowItems_ = 0;
  std::uint32_t rowsEnded_ = 0;
};
