/*
 * Checks the settings and the list of recent files in both directions: bytes are parsed into a
 * Config and a RecentFiles, and a file text is formatted from them again. MemoryFiles takes the
 * place of the disk, so that reads can be counted and writes made to fail. The tests around
 * selectFile depend on the order of calls, because a selection moves a name to the front, stores
 * the passed cursor with the file being left and, save as apart, hands back the cursor of the
 * selected one.
 */
#include "config/config.h"

#include <gtest/gtest.h>

#include "platform/file_name_rule.h"
#include "platform/testing/memory_files.h"

namespace {

// The rows fill this in order, so a field can be left out only together with those behind it. The
// defaults are what a parse yields when the file ends before that setting.
struct Expected {
  std::uint8_t comPort;
  bool czechInput;
  std::uint16_t itemBytes, itemsFirstRow, itemsOtherRows;
  std::string_view requestField;
  std::string_view tabSettings = "TXT8 ,TVX12,";
  std::string_view searchText = "";
  std::string_view stepTypes = "aaaaaaaaaaaaaaaa";
  std::vector<std::string_view> names = {};
};

// The list is filled from the front, so the first empty name ends it. The result holds views and
// not copies: keep `recent` alive and unchanged while it is used.
std::vector<std::string_view> listedNames(const RecentFiles& recent) {
  std::vector<std::string_view> names;
  for (const auto& entry : recent.entries) {
    if (isEmptyFileName(entry.name)) break;
    names.push_back(trimFileName(entry.name));
  }
  return names;
}

}  // namespace

TEST(Config, ReadsTheSettingsFile) {
  const std::string longLine(5000, 'x');
  // A bad port falls back to 1, but 258 first wraps to 2 (258-256) and passes. A letter among the
  // item numbers gives 0, a missing number 1. "H" would be the eighth name, so reading stops there
  // and the step types behind it keep their defaults. The row with NUL bytes passes its length,
  // 10, because a plain literal would end at the first NUL.
  struct Case {
    std::string_view label;
    std::string bytes;
    Expected expected;
  } cases[] = {
      {"empty file", "", {1, false, 1, 1, 1, "1"}},
      {"only a port", "2\r\n", {2, false, 1, 1, 1, "1"}},
      {"port out of range", "3,cz,2,10,0,N\r\n", {1, true, 2, 10, 0, "N"}},
      {"port wraps to 8 bits", "258,cz\r\n", {2, true, 1, 1, 1, "1"}},
      {"non-numeric port", "x,cz,a,b,c,12345678\r\n", {1, true, 0, 0, 0, "12345"}},
      {"all lines",
       "1,cz,1,4,1,N\r\nTXT4 ,\r\nhledej\r\nA.TVX       5,10,3\r\nsteptyps=abcdabcdabcdabcd\r\n",
       {1, true, 1, 4, 1, "N", "TXT4 ,", "hledej", "abcdabcdabcdabcd", {"A.TVX"}}},
      {"bad names skipped",
       "1,cz,1,4,1,N\r\nx\r\ny\r\n1A.TVX\r\nA.B.C\r\n\xA0.TVX\r\n.TVX\r\nOK.TVX\r\nsteptyps=bbbbbbbbbbbbbbbb\r\n",
       {1, true, 1, 4, 1, "N", "x", "y", "bbbbbbbbbbbbbbbb", {"OK.TVX"}}},
      {"empty name line ends the list",
       "1,,1,4,1,N\r\nx\r\ny\r\nA.TVX\r\n\r\nB.TVX\r\n",
       {1, false, 1, 4, 1, "N", "x", "y", "aaaaaaaaaaaaaaaa", {"A.TVX"}}},
      {"eighth name ends reading",
       "1,cz,1,4,1,N\r\nx\r\ny\r\nA\r\nB\r\nC\r\nD\r\nE\r\nF\r\nG\r\nH\r\nsteptyps=cccccccccccccccc\r\n",
       {1, true, 1, 4, 1, "N", "x", "y", "aaaaaaaaaaaaaaaa", {"A", "B", "C", "D", "E", "F", "G"}}},
      {"long lines are cut",
       longLine + "\r\n" + longLine + "\r\n" + longLine,
       {1, false, 1, 1, 1, "1", std::string_view(longLine).substr(0, 20), std::string_view(longLine).substr(0, 20)}},
      {"NUL bytes and LF line ends",
       std::string("1,cz\0,1\n\0\n", 10),
       {1, false, 1, 1, 1, "1", std::string_view("\0", 1)}},
      {"short step types keep the default letter",
       "1,cz,1,4,1,N\r\nx\r\ny\r\nsteptyps=dd\r\n",
       {1, true, 1, 4, 1, "N", "x", "y", "ddaaaaaaaaaaaaaa"}},
  };
  for (const auto& c : cases) {
    Config config;
    RecentFiles recent;
    parseConfig(c.bytes, config, recent);
    const Expected& e = c.expected;
    SCOPED_TRACE(c.label);
    EXPECT_EQ(config.comPort, e.comPort);
    EXPECT_EQ(config.czechInput, e.czechInput);
    EXPECT_EQ(config.itemBytes, e.itemBytes);
    EXPECT_EQ(config.itemsFirstRow, e.itemsFirstRow);
    EXPECT_EQ(config.itemsOtherRows, e.itemsOtherRows);
    EXPECT_EQ(config.requestField.view(), e.requestField);
    EXPECT_EQ(config.tabSettings.view(), e.tabSettings);
    EXPECT_EQ(config.searchText.view(), e.searchText);
    EXPECT_EQ(config.stepTypes.view(), e.stepTypes);
    EXPECT_EQ(listedNames(recent), e.names);
  }
}

// Without a file Config keeps its own defaults, Czech input on and "N". An empty file is not the
// same: parsing it gives false and "1".
TEST(Config, MissingFileKeepsTheDefaults) {
  MemoryFiles files;
  Config config;
  RecentFiles recent;
  loadConfig(files, config, recent);
  EXPECT_EQ(config.comPort, 1);
  EXPECT_TRUE(config.czechInput);
  EXPECT_EQ(config.requestField.view(), "N");
  EXPECT_TRUE(listedNames(recent).empty());
}

TEST(Config, AHugeFileIsNotReadWhole) {
  MemoryFiles files;
  files.files["tovak.ini"] = "2,cz\r\n" + std::string(10'000'000, 'x');
  Config config;
  RecentFiles recent;
  loadConfig(files, config, recent);
  EXPECT_EQ(config.comPort, 2);
  // The port comes from the first six bytes; the bound shows that the ten million behind them were
  // not fetched.
  EXPECT_LT(files.bytesRead, 100'000u);
}

TEST(Config, RecentFileCursorIsRead) {
  Config config;
  RecentFiles recent;
  // The two empty lines are the tab settings and the search text, so the names begin on the fourth
  // line. The "x" is no cursor and reads as zeros.
  parseConfig("1,cz,1,4,1,N\r\n\r\n\r\nA.TVX       5,10,3\r\nB.TXT       x\r\n", config, recent);
  EXPECT_EQ(recent.entries[0].cursor, (CursorPlace{5, 10, 3}));
  EXPECT_EQ(recent.entries[1].cursor, (CursorPlace{0, 0, 0}));
}

TEST(Config, WritesTheFileBackExactly) {
  Config config;
  RecentFiles recent;
  CursorPlace cursor{};
  selectFile(recent, "b.tvx", false, cursor);
  cursor = {7, 8, 2};
  selectFile(recent, "a.tvx", false, cursor);
  // formatConfig writes this cursor for the current file, A.TVX. The 7,8,2 of B.TVX comes from its
  // entry, where selecting A.TVX stored it.
  cursor = {5, 10, 3};
  EXPECT_EQ(formatConfig(config, recent, cursor),
            "1,cz,1,4,1,N\r\nTXT8 ,TVX12,\r\n\r\nA.TVX       5,10,3\r\nB.TVX       7,8,2\r\n"
            "steptyps=aaaaaaaaaaaaaaaa\r\n");
  config.czechInput = false;
  config.com2Device = "/dev/serial/by-id/usb-adapter";
  std::string text = formatConfig(config, recent, cursor);
  EXPECT_TRUE(text.starts_with("1,,1,4,1,N\r\n"));
  EXPECT_TRUE(text.ends_with("steptyps=aaaaaaaaaaaaaaaa\r\ncom2=/dev/serial/by-id/usb-adapter\r\n"));

  // What is written reads back the same.
  Config again;
  RecentFiles recentAgain;
  parseConfig(text, again, recentAgain);
  EXPECT_FALSE(again.czechInput);
  EXPECT_EQ(again.com2Device, config.com2Device);
  EXPECT_EQ(again.com1Device, "");
  EXPECT_EQ(listedNames(recentAgain), (std::vector<std::string_view>{"A.TVX", "B.TVX"}));
  EXPECT_EQ(recentAgain.entries[1].cursor, (CursorPlace{7, 8, 2}));
}

TEST(Config, SaveReportsAFailedWrite) {
  MemoryFiles files;
  files.failWrites = "disk full";
  Config config;
  RecentFiles recent;
  EXPECT_FALSE(saveConfig(files, config, recent, {}).ok);
}

TEST(SelectFile, MovesAKnownFileToTheFrontWithItsCursor) {
  RecentFiles recent;
  const char* names[] = {"D.TVX", "C.TVX", "B.TVX", "A.TVX"};
  CursorPlace cursor{};
  std::uint16_t n = 1;
  for (const char* name : names) {
    selectFile(recent, name, false, cursor);
    cursor = {n, static_cast<std::uint16_t>(n * 10), n};
    ++n;
  }
  // D.TVX is entry 4, with the cursor it had when C.TVX was selected.
  ASSERT_EQ(listedNames(recent), (std::vector<std::string_view>{"A.TVX", "B.TVX", "C.TVX", "D.TVX"}));
  EXPECT_FALSE(selectFile(recent, "d.tvx", false, cursor));
  EXPECT_EQ(cursor, (CursorPlace{1, 10, 1}));
  EXPECT_EQ(listedNames(recent), (std::vector<std::string_view>{"D.TVX", "A.TVX", "B.TVX", "C.TVX"}));
  EXPECT_EQ(recent.entries[1].cursor, (CursorPlace{4, 40, 4}));  // A.TVX kept the cursor of its edit
}

TEST(SelectFile, NewNamesAreNormalisedAndTheOldestDropsOut) {
  RecentFiles recent;
  CursorPlace cursor{3, 3, 3};
  for (const char* name : {"A", "B", "C", "D", "E", "F", "G"}) selectFile(recent, name, false, cursor);
  // This goes to G, the file being left, while the new file starts at zeros. The new name's twelve
  // letters fill the name field, so its extension is cut off.
  cursor = {9, 9, 9};
  EXPECT_TRUE(selectFile(recent, "verylongname.tvx", false, cursor));
  EXPECT_EQ(cursor, (CursorPlace{}));
  EXPECT_EQ(recent.current().name.view(), "VERYLONGNAME");
  EXPECT_EQ(listedNames(recent), (std::vector<std::string_view>{"VERYLONGNAME", "G", "F", "E", "D", "C", "B"}));
  EXPECT_EQ(recent.entries[1].cursor, (CursorPlace{9, 9, 9}));

  // The same name again changes nothing but the stored cursor.
  cursor = {1, 2, 3};
  EXPECT_FALSE(selectFile(recent, "VERYLONGNAME", false, cursor));
  EXPECT_EQ(recent.current().cursor, (CursorPlace{1, 2, 3}));

  // Save as keeps the cursor where it is.
  EXPECT_FALSE(selectFile(recent, "copy.tvx", true, cursor));
  EXPECT_EQ(cursor, (CursorPlace{1, 2, 3}));
  EXPECT_EQ(recent.current().cursor, (CursorPlace{1, 2, 3}));
}

TEST(FileNameRule, AcceptsOnlyPlainDosNames) {
  // "_" and "-" are refused in front but accepted later, as in "A_B-C.T", and a second dot is
  // refused. An empty name and trailing blanks pass. The row with a NUL gives its length, 3, or
  // the view would end early and read as "A".
  struct Case {
    std::string_view name;
    bool valid;
  } cases[] = {
      // clang-format off
      {"", true},           {"A.TVX       ", true}, {"demo.tvx", true}, {"*.TVX", true}, {"A_B-C.T", true},
      {".TVX", false},      {"1A.TVX", false},      {"_A", false},      {"-A", false},    {"A.B.C", false},
      {"A B", false},       {"\xA0.TVX", false},    {"A/B", false},     {std::string_view("A\0B", 3), false},
      // clang-format on
  };
  for (const auto& c : cases) EXPECT_EQ(isValidFileName(c.name), c.valid) << c.name;
}
