/*
 * Gathers bytes into items, appends each finished item to the text as a decimal number, and ends
 * the row when its item count reaches the limit.
 */
#include "link/data_text.h"

#include <cassert>

DataText::DataText(DataLayout layout) : layout_(layout) { assert(layout.itemBytes >= 1 && layout.itemBytes <= 4); }

void DataText::store(std::uint8_t byte) {
  accumulator_ = accumulator_ * 256 + byte;
  if (++itemByteCount_ == layout_.itemBytes) {
    std::int64_t value = accumulator_;
    // Bytes FE FF leave 0xFEFF in the accumulator; swapped, that is 0xFFFE, which is written as
    // -2.
    if (layout_.itemBytes == 2) {
      // Two-byte items come low byte first.
      value = static_cast<std::int16_t>(((accumulator_ & 0xFF) << 8) | (accumulator_ >> 8));
    } else if (layout_.itemBytes == 4) {
      value = static_cast<std::int32_t>(accumulator_);
    }
    if (rowItems_ > 0) text_ += '\t';
    text_ += std::to_string(value);
    ++rowItems_;
    accumulator_ = 0;
    itemByteCount_ = 0;
  }
  const std::uint16_t rowLimit =
      rowsEnded_ == 0 && layout_.itemsFirstRow > 0 ? layout_.itemsFirstRow : layout_.itemsOtherRows;
  if (rowItems_ == rowLimit) {
    text_ += "\r\n";
    ++rowsEnded_;
    rowItems_ = 0;
  }
}
