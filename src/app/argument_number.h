// A number given on a command line: the whole argument in decimal digits,
// within a range. The program's own options and those of its tools read
// their numbers alike.
#pragma once

#include <optional>
#include <string_view>

// Nothing for a text that is not all digits, has more than 9 of them, or is
// outside lowest..highest.
std::optional<long> argumentNumber(std::string_view text, long lowest, long highest);
