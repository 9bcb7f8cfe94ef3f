/*
 * Reads a whole argument as a decimal number; at most 9 digits keep it within a 32-bit long.
 */
#include "app/argument_number.h"

std::optional<long> argumentNumber(std::string_view text, long lowest, long highest) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  long value = 0;
  for (char digit : text) {
    if (digit < '0' || digit > '9') return std::nullopt;
    value = value * 10 + (digit - '0');
  }
  if (value < lowest || value > highest) return std::nullopt;
  return value;
}
