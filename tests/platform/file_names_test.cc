/*
 * Tables for the rules on names: which are accepted, how padding is cut and how DOS masks match.
 */
#include "platform/file_names.h"

#include <gtest/gtest.h>

TEST(FileNames, RefusesNamesOutsideTheCurrentDirectory) {
  struct Case {
    // One row has a zero byte inside; its view is given a length, since a plain literal would end
    // at that byte.
    std::string_view name;
    bool accepted;
  } cases[] = {
      {"DEMO.TVX", true}, {"a", true},      {".hidden", true}, {"...", true},
      {"", false},        {".", false},     {"..", false},     {"a/b", false},
      {"/etc", false},    {"..\\x", false}, {"a\tb", false},   {std::string_view("a\0b", 3), false},
  };
  for (const auto& c : cases) EXPECT_EQ(bool(checkFileName(c.name)), c.accepted) << c.name;
  EXPECT_NE(checkFileName("a/b").error.find("a/b"), std::string::npos);
}

TEST(FileNames, TrimsOnlyTrailingBlanks) {
  EXPECT_EQ(trimFileName("DEMO.TVX    "), "DEMO.TVX");
  // Blanks at the front and in the middle belong to the name.
  EXPECT_EQ(trimFileName(" A B "), " A B");
  EXPECT_EQ(trimFileName("    "), "");
}

TEST(FileNames, MasksMatchLikeDos) {
  struct Case {
    // DATA?*.TXT needs a character after DATA, so DATA.TXT fails, while FOO.* accepts FOO without
    // a dot. Blanks after a mask do not count, and an empty mask does not match "x".
    std::string_view name, mask;
    bool matches;
  } cases[] = {
      // clang-format off
      {"DEMO.TVX", "*.TVX", true},  {"demo.tvx", "*.TVX", true},  {"DEMO.TVX", "*.tvx", true},
      {"DEMO.TXT", "*.TVX", false}, {"DEMO.TVXX", "*.TVX", false}, {"A.TVX", "?.TVX", true},
      {"AB.TVX", "?.TVX", false},   {"README", "*.*", true},       {"README", "*", true},
      {"A.B", "*.*", true},         {"FOO", "FOO.*", true},        {"FOO.C", "F*.?", true},
      {"DATA12.TXT", "DATA*.TXT", true}, {"DATA.TXT", "DATA?*.TXT", false},
      {"A.TVX", "*.TVX   ", true}, {"a*b", "a*b", true},          {"", "*", true},
      {"x", "", false},
      // clang-format on
  };
  for (const auto& c : cases) EXPECT_EQ(matchesMask(c.name, c.mask), c.matches) << c.name << " ~ " << c.mask;
}
