/*
 * Turns the settings text into a Config and a RecentFiles and back, and moves the selected file to
 * the front of the list. The format goes by position: settings, tab settings and search text, then
 * the file entries, then the step types, behind which only device lines count. parseConfig and
 * formatConfig must therefore change together; loadConfig and saveConfig add the file access to
 * them.
 */
#include "config/config.h"

#include <vector>

#include "platform/file_name_rule.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace {

constexpr std::string_view kStepTypesKey = "steptyps=";
constexpr std::size_t kStepTypesLength = 16;

std::uint16_t decimalField(std::string_view list, int n, std::string_view fallback) {
  return textToWord(listField(list, fallback, n), 1);
}

void readSettingsLine(std::string_view line, bool present, Config& config) {
  if (present) {
    auto port = static_cast<std::uint8_t>(decimalField(line, 0, "1"));
    config.comPort = port == 1 || port == 2 ? port : 1;
  }
  config.czechInput = listField(line, "", 1) == "cz";
  config.itemBytes = decimalField(line, 2, "1");
  config.itemsFirstRow = decimalField(line, 3, "1");
  config.itemsOtherRows = decimalField(line, 4, "1");
  config.requestField = listField(line, "1", 5).substr(0, 5);
}

// The device lines that may follow the step types.
void readDeviceLine(std::string_view line, Config& config) {
  if (line.starts_with("com1=")) config.com1Device = std::string(line.substr(5));
  if (line.starts_with("com2=")) config.com2Device = std::string(line.substr(5));
}

}  // namespace

void parseConfig(std::string_view bytes, Config& config, RecentFiles& recent) {
  const std::vector<ShortStr> lines = readTextLines(bytes);
  // `next` advances past missing lines too, so the file entries begin at index 3 whatever the
  // length; in a one-line file the loop below does not run.
  std::size_t next = 0;
  readSettingsLine(lines.empty() ? std::string_view() : lines[0].view(), !lines.empty(), config);
  if (++next < lines.size()) config.tabSettings = lines[next].substr(0, 20);
  if (++next < lines.size()) config.searchText = lines[next].substr(0, 20);

  int entry = 0;
  for (++next; next < lines.size(); ++next) {
    std::string_view line = lines[next].view();
    if (line.starts_with(kStepTypesKey)) {
      ShortStr types(line.substr(kStepTypesKey.size(), kStepTypesLength));
      types.resize(kStepTypesLength, 'a');  // a cut line keeps the default letter
      config.stepTypes = types;
      for (++next; next < lines.size(); ++next) readDeviceLine(lines[next].view(), config);
      return;
    }
    std::string_view name = line.substr(0, kFileNameLength);
    if (!isValidFileName(name)) continue;
    // Lines without a valid name use up no entry. An eighth valid name ends the reading, including
    // any step types behind it.
    if (entry == RecentFiles::kCount) return;
    std::string_view numbers = line.substr(name.size());
    RecentFile& file = recent.entries[entry++];
    file.name = padFileName(name);
    file.cursor = {decimalField(numbers, 0, "0"), decimalField(numbers, 1, "0"), decimalField(numbers, 2, "0")};
  }
}

std::string formatConfig(const Config& config, RecentFiles& recent, const CursorPlace& editorCursor) {
  std::vector<ShortStr> lines;
  ShortStr settings = wordToText(config.comPort);
  settings += ",";
  // Without Czech input the field is empty but keeps its comma, because the reader counts fields:
  // "1,,1,4,1,N" against "1,cz,1,4,1,N".
  if (config.czechInput) settings += "cz";
  for (std::uint16_t number : {config.itemBytes, config.itemsFirstRow, config.itemsOtherRows}) {
    settings += ",";
    settings += wordToText(number);
  }
  settings += ",";
  settings += config.requestField;
  lines.push_back(settings);
  lines.push_back(config.tabSettings);
  lines.push_back(config.searchText);

  recent.current().cursor = editorCursor;
  for (const RecentFile& file : recent.entries) {
    if (isEmptyFileName(file.name)) break;
    // The padded name has a fixed width, so the column number follows it without a separator and
    // the reader cuts there.
    ShortStr line = padFileName(file.name);
    line += wordToText(file.cursor.column);
    line += ",";
    line += wordToText(file.cursor.line);
    line += ",";
    line += wordToText(file.cursor.topLine);
    lines.push_back(line);
  }
  lines.push_back(ShortStr(kStepTypesKey) + config.stepTypes);
  std::string text = joinTextLines(lines);
  for (const auto& [key, device] : {std::pair{"com1=", &config.com1Device}, std::pair{"com2=", &config.com2Device}}) {
    if (!device->empty()) text += key + *device + "\r\n";
  }
  return text;
}

void loadConfig(Files& files, Config& config, RecentFiles& recent) {
  // The settings take a dozen short lines; a huge file is read no further
  // than a generous bound.
  constexpr std::size_t kReadLimit = 64 * 1024;
  if (ReadResult file = files.read(kConfigFileName, kReadLimit)) parseConfig(file.bytes, config, recent);
}

FileResult saveConfig(Files& files, const Config& config, RecentFiles& recent, const CursorPlace& editorCursor) {
  return files.writeOwnFile(kConfigFileName, formatConfig(config, recent, editorCursor));
}

bool selectFile(RecentFiles& recent, std::string_view name, bool keepCursor, CursorPlace& editorCursor) {
  ShortStr wanted = padFileName(name);
  upcaseOutsideQuotes(wanted);
  auto& entries = recent.entries;
  // Stored before the name test, so selecting the current file again still records its cursor.
  entries[0].cursor = editorCursor;
  if (wanted == entries[0].name) return false;

  // Stop at the match, at the first empty entry, or at the last entry.
  int k = 1;
  while (k < RecentFiles::kCount - 1 && !isEmptyFileName(entries[k].name) && entries[k].name != wanted) ++k;

  bool reset = false;
  // With keepCursor the editor's cursor goes unchanged into the new first entry. Otherwise it is
  // fetched here, before the shift overwrites entry k.
  if (!keepCursor) {
    if (entries[k].name == wanted) {
      editorCursor = entries[k].cursor;
    } else {
      editorCursor = {};
      reset = true;
    }
  }
  // Entries 0 to k-1 move down by one over entry k: with A, B, C, D and C selected, k is 2 and the
  // list becomes C, A, B, D. For a new name in a full list k is 6, and the last file drops out.
  for (int j = k; j > 0; --j) entries[j] = entries[j - 1];
  entries[0] = {wanted, editorCursor};
  return reset;
}
