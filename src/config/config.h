// The settings and the recent-file list that survive between runs, and the
// file tovak.ini that keeps them.
//
// The application owns one Config and one RecentFiles for the whole run;
// they are read once at start-up and written once at exit. Entry 1 of the
// recent files (index 0 here) is the file being edited; an empty name ends
// the list for every user of it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/short_str.h"

inline constexpr std::string_view kConfigFileName = "tovak.ini";

struct Config {
  std::uint8_t comPort = 1;
  bool czechInput = true;
  std::uint16_t itemBytes = 1;
  std::uint16_t itemsFirstRow = 4;
  std::uint16_t itemsOtherRows = 1;
  ShortStr requestField = "N";              // at most 5 characters
  ShortStr tabSettings = "TXT8 ,TVX12,";    // at most 20
  ShortStr searchText;                      // at most 20
  ShortStr stepTypes = "aaaaaaaaaaaaaaaa";  // exactly 16
  // Serial devices for COM1 and COM2; empty means the usual device.
  std::string com1Device;
  std::string com2Device;
};

// Where the editor's cursor stands in a file.
struct CursorPlace {
  std::uint16_t column = 0;
  std::uint16_t line = 0;
  std::uint16_t topLine = 0;
  friend bool operator==(const CursorPlace&, const CursorPlace&) = default;
};

struct RecentFile {
  ShortStr name = ShortStr(12, ' ');  // upper case, padded to 12 characters
  CursorPlace cursor;
};

struct RecentFiles {
  static constexpr int kCount = 7;
  std::array<RecentFile, kCount> entries;

  RecentFile& current() { return entries[0]; }
  const RecentFile& current() const { return entries[0]; }
};

// Reads tovak.ini's bytes; whatever is missing keeps the values already in
// `config` and `recent` (the defaults at start-up).
void parseConfig(std::string_view bytes, Config& config, RecentFiles& recent);
// The text of tovak.ini; entry 1's cursor is taken from `editorCursor`.
std::string formatConfig(const Config& config, RecentFiles& recent, const CursorPlace& editorCursor);

// A missing or unreadable file keeps the defaults silently.
void loadConfig(Files& files, Config& config, RecentFiles& recent);
FileResult saveConfig(Files& files, const Config& config, RecentFiles& recent, const CursorPlace& editorCursor);

// Makes `name` the current file (entry 1), moving it up from the list or
// pushing the others down. The editor's cursor is stored in the old entry 1
// and, unless keepCursor is set, taken from the file's entry if it was in
// the list (else put at the start). Returns true when the cursor was reset,
// so the view must recompute its top line.
bool selectFile(RecentFiles& recent, std::string_view name, bool keepCursor, CursorPlace& editorCursor);
