#include "platform/cp852.h"

#include <gtest/gtest.h>

TEST(Cp852, LiteralsConvertAtCompileTime) {
  static_assert("a"_cp852 == "a");
  constexpr std::string_view text = "Uložit změny? a/n"_cp852;
  EXPECT_EQ(text, std::string_view("Ulo\xA7it zm\xD8ny? a/n"));
  EXPECT_EQ("╔═╗║╚╝░ű■"_cp852, std::string_view("\xC9\xCD\xBB\xBA\xC8\xBC\xB0\xFB\xFE"));
}

TEST(Cp852, RoundTripsEveryPrintableByte) {
  std::string all;
  for (int byte = 32; byte < 256; ++byte) {
    if (byte != 127) all.push_back(static_cast<char>(byte));
  }
  EXPECT_EQ(cp852::fromUtf8(cp852::toUtf8(all)), all);
}

TEST(Cp852, FromUtf8DropsWhatItCannotMap) {
  struct Case {
    std::string_view utf8;
    std::string_view cp852;
  } cases[] = {
      // clang-format off
      {"čau", "\x9F" "au"},
      {"a€b", "ab"},            // no euro sign in the code page
      {"a\xC2\x80" "b", "ab"},  // U+0080, the first code that is not ASCII
      {"a\xC4", "a"},           // cut sequence
      {"\x80x", "x"},           // stray continuation byte
      {"\xC4x", "x"},           // lead byte without continuation
      {"\xF0\x9F\x98\x80z", "z"},  // outside the BMP
      // clang-format on
  };
  for (const auto& c : cases) EXPECT_EQ(cp852::fromUtf8(c.utf8), c.cp852) << c.utf8;
}
