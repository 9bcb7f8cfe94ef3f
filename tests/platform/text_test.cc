/*
 * Checks the text helpers: accent folding and capitals, conversion between words and text, list
 * fields and range limits. Tables pair an input with its expected result, and most failures print
 * the input concerned. Accented samples are converted to cp852 first, because the helpers work
 * byte by byte and UTF-8 would spread one such letter over two bytes.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include "platform/cp852.h"

TEST(Text, FoldAccentAndUpperNoAccent) {
  const std::string_view small = "éěůúáíóčďňřšťýž"_cp852;
  const std::string_view capital = "ÉĚŮÚÁÍÓČĎŇŘŠŤÝŽ"_cp852;
  const std::string_view plainSmall = "eeuuaiocdnrstyz";
  // The three strings run in parallel, one byte per letter, so index i names the same letter in
  // each. An ASCII capital lies 32 below its small letter: ě at index 0 folds to e (101) and its
  // capital is E (69).
  for (std::size_t i = 0; i < small.size(); ++i) {
    auto s = static_cast<std::uint8_t>(small[i]);
    auto c = static_cast<std::uint8_t>(capital[i]);
    EXPECT_EQ(foldAccent(s), plainSmall[i]) << i;
    EXPECT_EQ(foldAccent(c), plainSmall[i] - 32) << i;
    EXPECT_EQ(upperNoAccent(s), plainSmall[i] - 32) << i;
    EXPECT_EQ(upperNoAccent(c), plainSmall[i] - 32) << i;
  }
  // Other letters of the code page and ASCII punctuation stay.
  for (std::uint8_t other : {std::uint8_t{'1'}, std::uint8_t{'['}, std::uint8_t{0x84}, std::uint8_t{0xB0}}) {
    EXPECT_EQ(foldAccent(other), other);
    EXPECT_EQ(upperNoAccent(other), other);
  }
  EXPECT_EQ(upperNoAccent('q'), 'Q');
  EXPECT_EQ(foldAccent('q'), 'q');
}

TEST(Text, UpcaseOutsideQuotes) {
  struct Case {
    std::string_view in, out;
  } cases[] = {
      {"print \"abc\" x", "PRINT \"abc\" X"},
      {"a\"b\"c\"d", "A\"b\"C\"d"},  // an unclosed quote keeps the rest
      {"žluť", "ZLUT"},
  };
  for (const auto& c : cases) {
    std::string text(cp852::fromUtf8(c.in));
    upcaseOutsideQuotes(text);
    EXPECT_EQ(text, cp852::fromUtf8(c.out)) << c.in;
    ShortStr shortText(cp852::fromUtf8(c.in));
    upcaseOutsideQuotes(shortText);
    EXPECT_EQ(shortText.view(), cp852::fromUtf8(c.out)) << c.in;
  }
  std::string partial = "abcdef";
  // Only the two characters from offset 2 on may change; those before and after them stay small.
  upcaseOutsideQuotes(partial.data(), 2, 2);
  EXPECT_EQ(partial, "abCDef");
}

TEST(Text, DecimalWords) {
  EXPECT_EQ(wordToText(0).view(), "0");
  EXPECT_EQ(wordToText(65535).view(), "65535");
  EXPECT_EQ(DecimalText(407).view(), "407");
  struct Case {
    std::string_view text;
    std::size_t pos;
    std::uint16_t value;
  } cases[] = {
      {",12", 1, 12}, {"12a", 1, 12},  {"abc", 1, 0}, {"70000", 1, 4464},
      {",,5", 1, 0},  {"x,34", 2, 34}, {"12", 3, 0},  {"", 1, 0},
  };
  // Positions count from 1, and a single comma at the position is skipped: "x,34" at 2 gives 34,
  // while ",,5" at 1 meets a second comma and gives 0. Results keep 16 bits, so 70000 becomes
  // 70000 - 65536 = 4464.
  for (const auto& c : cases) EXPECT_EQ(textToWord(c.text, c.pos), c.value) << c.text << " at " << c.pos;
}

TEST(Text, ListFields) {
  struct Case {
    std::string_view list;
    int n;
    std::string_view field;
  } cases[] = {
      {"a,'b,c',d", 0, "a"}, {"a,'b,c',d", 1, "b,c"}, {"a,'b,c',d", 2, "d"},    {"a,'b,c',d", 3, "x"},
      {"a,", 1, "x"},        {"a,,b", 1, ""},         {"1,cz,1,4,1,N", 5, "N"}, {"", 0, ""},
      {"'q'", 0, "q"},       {"a,'q'", 1, "q"},       {" a , b", 1, " b"},
  };
  // A field the list does not reach takes the default, and so does the one after a trailing comma;
  // an empty field between two commas stays empty.
  for (const auto& c : cases) EXPECT_EQ(listField(c.list, "x", c.n).view(), c.field) << c.list << " #" << c.n;
}

TEST(Text, HexDigitShiftsTheWord) {
  std::uint16_t word = 0xBEEF;
  std::string digits;
  // Each call yields the lowest digit and shifts it out, so F, E, E, B arrive in that order and
  // have to be put in front.
  for (int i = 0; i < 4; ++i) digits.insert(digits.begin(), hexDigit(word));
  EXPECT_EQ(digits, "BEEF");
  EXPECT_EQ(word, 0);
}

TEST(Text, ClampToRange) {
  std::uint16_t value = 9;
  EXPECT_FALSE(clampToRange(value, 1, 4));
  EXPECT_EQ(value, 4);
  value = 0;
  EXPECT_FALSE(clampToRange(value, 1, 4));
  EXPECT_EQ(value, 1);
  value = 3;
  EXPECT_TRUE(clampToRange(value, 1, 4));
  EXPECT_EQ(value, 3);
}
