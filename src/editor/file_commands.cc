#include "editor/file_commands.h"

#include <algorithm>
#include <string>

#include "platform/cp852.h"
#include "platform/file_names.h"
#include "platform/key_codes.h"
#include "platform/text.h"
#include "ui/windows.h"

namespace {

constexpr std::string_view kSaveQuestion = "   Uložit změny? a/n"_cp852;
constexpr std::string_view kSaveHint = " ESC=zpět"_cp852;
constexpr std::string_view kSaveFailed = "SOUBOR NELZE ULOŽIT: "_cp852;
constexpr std::string_view kReadFailed = "SOUBOR NELZE PŘEČÍST: "_cp852;
constexpr std::string_view kOverwriteQuestion = " přepsat "_cp852;
constexpr std::string_view kOverwriteAnswers = "       a/n?";
constexpr std::string_view kRecoverySuffix = ".save";
// NAME.save, then NAME.save.1 up to this.
constexpr int kMaxRecoveryNumber = 999;

bool isYes(std::uint8_t key) { return key == key::kEnter || key == 'A' || key == 'Y'; }

// A key, both codes of an extended one read; 0 for an extended key.
std::uint8_t readAnswer(Console& console) {
  const std::uint8_t key = console.readKey();
  if (key == 0) console.readKey();
  return upperAscii(key);
}

// " přepsat NAME       a/n?" over a file whose text the editor never had.
bool confirmOverwrite(UiContext& ui, std::string_view paddedName) {
  fullScreenWindow(ui);
  showMessageBox(ui, std::string(kOverwriteQuestion) + std::string(paddedName) + std::string(kOverwriteAnswers));
  const bool yes = isYes(readAnswer(ui.console));
  fullScreenWindow(ui);
  return yes;
}

bool writeCurrentFile(EditTarget& target, RecentFile& current, FileOnDisk& disk) {
  if (disk.unreadable && !confirmOverwrite(target.ui, current.name)) return false;
  const EditorView& view = target.view;
  current.cursor = {view.cursorColumn, view.cursorLine, view.topLine};
  FileResult written = target.buffer.saveText(target.files, trimFileName(current.name));
  if (!written) {
    fullScreenWindow(target.ui);
    showErrorLine(target.ui, std::string(kSaveFailed) + cp852::fromUtf8(written.error));
    return false;
  }
  disk = {};
  return true;
}

// The text with a change of the cursor line that is not written back yet
// (it may be one the full buffer could not take).
std::string textWithCursorLine(const TextBuffer& buffer) {
  std::string text(buffer.text());
  if (buffer.editLine != buffer.bufferLine) {
    const std::size_t start = std::min<std::size_t>(buffer.lineStart, text.size());
    text.replace(start, std::min(buffer.bufferLine.size(), text.size() - start), buffer.editLine.view());
  }
  return text;
}

// The current file's name as it stands on disk, so that the recovery file
// sorts beside it.
std::string nameOnDisk(std::string_view name, Files& files) {
  for (const std::string& listed : files.list(name)) {
    if (sameFileName(listed, name)) return listed;
  }
  return std::string(name);
}

}  // namespace

void loadFile(EditTarget& target, std::string_view name, FileOnDisk& disk) {
  TextBuffer& buffer = target.buffer;
  UiContext& ui = target.ui;
  const LoadResult loaded = buffer.loadText(target.files, name);
  if (loaded.readStatus == ReadResult::Status::kFailed) {
    disk = {false, true};
    fullScreenWindow(ui);
    showErrorLine(ui, std::string(kReadFailed) + cp852::fromUtf8(loaded.readError));
    return;
  }
  disk = {!loaded, false};
  if (!loaded) {
    showMessageBox(ui, loaded.message);
    while (!ui.console.keyPressed()) ui.console.waitForInput(-1);
    readAnswer(ui.console);
  }
}

bool saveFile(EditTarget& target, RecentFiles& recent, FileOnDisk& disk, const SaveAs& saveAs) {
  RecentFile& current = recent.current();
  if (!trimFileName(current.name).empty()) return writeCurrentFile(target, current, disk);
  if (!saveAs || !saveAs()) return false;
  disk = {};
  return true;
}

void saveBeforeCompile(EditTarget& target, RecentFiles& recent, FileOnDisk& disk) {
  RecentFile& current = recent.current();
  if (!target.buffer.modified || disk.partlyLoaded || trimFileName(current.name).empty()) return;
  writeCurrentFile(target, current, disk);
}

std::uint8_t confirmDiscard(EditTarget& target, RecentFiles& recent, FileOnDisk& disk, const SaveAs& saveAs) {
  if (!target.buffer.modified) return key::kEnter;
  UiContext& ui = target.ui;
  fullScreenWindow(ui);
  showStatusLine(ui, kSaveHint);
  showMessageBox(ui, kSaveQuestion);
  for (;;) {
    // An extended key answers nothing.
    const std::uint8_t key = readAnswer(ui.console);
    if (key == key::kEsc || key == 'N') {
      fullScreenWindow(ui);
      return key;
    }
    if (isYes(key)) {
      fullScreenWindow(ui);
      return saveFile(target, recent, disk, saveAs) ? key : key::kEsc;
    }
  }
}

RecoveryFile writeRecoveryFile(const TextBuffer& buffer, std::string_view currentName, Files& files) {
  RecoveryFile recovery;
  recovery.needed = buffer.modified || buffer.editLine != buffer.bufferLine;
  if (!recovery.needed) return recovery;
  currentName = trimFileName(currentName);
  const std::string base = (currentName.empty() ? std::string(kUnnamedRecoveryBase) : nameOnDisk(currentName, files)) +
                           std::string(kRecoverySuffix);
  const std::string bytes = textFileBytes(textWithCursorLine(buffer));
  for (int number = 0; number <= kMaxRecoveryNumber; ++number) {
    recovery.name = number == 0 ? base : base + "." + std::to_string(number);
    if (files.exists(recovery.name)) continue;
    recovery.written = files.create(recovery.name, bytes);
    return recovery;
  }
  recovery.written = {false, cp852::toUtf8(recovery.name) + ": File exists"};
  return recovery;
}
