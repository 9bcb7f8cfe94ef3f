#include "editor/file_commands.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "editor/file_chooser.h"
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
constexpr std::string_view kOpenTitle = "Otevři"_cp852;
constexpr std::string_view kSaveTitle = "Ulož"_cp852;
constexpr std::string_view kBadFileName = "Nepřípustné jméno souboru"_cp852;
constexpr std::string_view kCreateFailed = "SOUBOR NELZE VYTVOŘIT: "_cp852;
constexpr std::string_view kListingName = "TOVAK.LST";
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

CursorPlace cursorOf(const EditorView& view) { return {view.cursorColumn, view.cursorLine, view.topLine}; }

// Writes the text under `name`; a failure goes to the status line.
bool writeText(EditTarget& target, std::string_view name) {
  FileResult written = target.buffer.saveText(target.files, trimFileName(name));
  if (!written) {
    fullScreenWindow(target.ui);
    showErrorLine(target.ui, std::string(kSaveFailed) + cp852::fromUtf8(written.error));
  }
  return written.ok;
}

enum class Written : std::uint8_t { kDone, kRefused, kFailed };

Written writeCurrentFile(EditTarget& target, RecentFile& current, FileOnDisk& disk) {
  if (disk.unreadable && !confirmOverwrite(target.ui, current.name)) return Written::kRefused;
  current.cursor = cursorOf(target.view);
  if (!writeText(target, current.name)) return Written::kFailed;
  disk = {};
  return Written::kDone;
}

// Writes the text under the chosen name of Save as, asking first over
// another file that exists; an empty file the chooser made for it does not
// outlive a failed write.
Written writeChosenFile(EditTarget& target, RecentFile& current, FileOnDisk& disk, const ChooserResult& result,
                        std::string_view name) {
  if (result.chosen == Chosen::kNotCreated) {
    fullScreenWindow(target.ui);
    showErrorLine(target.ui, std::string(kCreateFailed) + cp852::fromUtf8(result.error));
    return Written::kFailed;
  }
  if (name == current.name.view()) return writeCurrentFile(target, current, disk);
  if (result.chosen == Chosen::kExisting && !confirmOverwrite(target.ui, name)) return Written::kRefused;
  if (writeText(target, name)) return Written::kDone;
  // The failed write is what the user is told of; an empty file that cannot
  // be taken away again loses nothing.
  if (result.chosen == Chosen::kCreated) (void)target.files.remove(trimFileName(name));
  return Written::kFailed;
}

// Whether the file can be made current: one that exists but cannot be read
// would give an empty text in place of its own, so the text stays and the
// status line says why. Returns the file's state.
ReadResult::Status probeFile(EditTarget& target, std::string_view name) {
  ReadResult probe;
  if (target.files.open(trimFileName(name), probe)) return ReadResult::Status::kRead;
  if (probe.status == ReadResult::Status::kFailed) {
    fullScreenWindow(target.ui);
    showErrorLine(target.ui, std::string(kReadFailed) + cp852::fromUtf8(probe.error));
  }
  return probe.status;
}

AfterFileCommand makeCurrent(EditTarget& target, RecentFiles& recent, std::string_view name) {
  CursorPlace cursor = cursorOf(target.view);
  selectFile(recent, name, false, cursor);
  return AfterFileCommand::kLoadingPoint;
}

// The text with a change of the cursor line that is not written back yet
// (it may be one the full buffer could not take).
std::string textWithCursorLine(const TextBuffer& buffer) {
  std::string text(buffer.text());
  if (buffer.lineChanged()) {
    const std::size_t start = std::min<std::size_t>(buffer.lineStart(), text.size());
    text.replace(start, std::min(buffer.bufferLine().size(), text.size() - start), buffer.editLine().view());
  }
  return text;
}

// chooseFile with the text's mask, which keeps the mask the user went to.
ChooserResult chooseFileWithMask(EditTarget& target, std::string_view title, std::string_view currentName,
                                 ShortStr& name) {
  ShortStr mask = target.buffer.fileMask();
  const ChooserResult result = chooseFile(target.ui, target.files, title, currentName, mask, name);
  target.buffer.rememberFileMask(mask);
  return result;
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
  if (!trimFileName(current.name).empty()) return writeCurrentFile(target, current, disk) == Written::kDone;
  if (!saveAs || !saveAs()) return false;
  disk = {};
  return true;
}

void saveBeforeCompile(EditTarget& target, RecentFiles& recent, FileOnDisk& disk) {
  RecentFile& current = recent.current();
  if (!target.buffer.modified() || disk.partlyLoaded || trimFileName(current.name).empty()) return;
  writeCurrentFile(target, current, disk);
}

namespace file_menu {

std::uint8_t confirmDiscard(EditTarget& target, RecentFiles& recent, FileOnDisk& disk, const SaveAs& saveAs) {
  if (!target.buffer.modified()) return key::kEnter;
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

AfterFileCommand openFile(EditTarget& target, RecentFiles& recent, FileOnDisk& disk, const SaveAs& saveAs) {
  if (confirmDiscard(target, recent, disk, saveAs) == key::kEsc) return AfterFileCommand::kRedrawPoint;
  ShortStr name;
  const ChooserResult result = chooseFileWithMask(target, kOpenTitle, recent.current().name.view(), name);
  if (result.chosen == Chosen::kCancelled) return AfterFileCommand::kRedrawPoint;
  if (result.chosen == Chosen::kNotCreated) {
    showErrorLine(target.ui, std::string(kCreateFailed) + cp852::fromUtf8(result.error));
    return AfterFileCommand::kRedrawPoint;
  }
  if (probeFile(target, name.view()) == ReadResult::Status::kFailed) return AfterFileCommand::kRedrawPoint;
  return makeCurrent(target, recent, name.view());
}

bool saveFileAs(EditTarget& target, RecentFiles& recent, FileOnDisk& disk) {
  UiContext& ui = target.ui;
  for (;;) {
    RecentFile& current = recent.current();
    ShortStr name = current.name;
    const ChooserResult result = chooseFileWithMask(target, kSaveTitle, current.name.view(), name);
    if (result.chosen == Chosen::kCancelled) return false;
    switch (writeChosenFile(target, current, disk, result, name.view())) {
      case Written::kDone: {
        CursorPlace cursor = cursorOf(target.view);
        selectFile(recent, name.view(), true, cursor);
        disk = {};
        return true;
      }
      case Written::kRefused:
        return false;
      case Written::kFailed:
        break;
    }
    showMessageBox(ui, kBadFileName);
    const std::uint8_t key = readAnswer(ui.console);
    fullScreenWindow(ui);
    if (key == key::kEsc) return false;
  }
}

AfterFileCommand openRecentFile(EditTarget& target, RecentFiles& recent, FileOnDisk& disk, const SaveAs& saveAs,
                                int entry) {
  assert(entry >= 2 && entry <= RecentFiles::kCount);
  if (confirmDiscard(target, recent, disk, saveAs) == key::kEsc) return AfterFileCommand::kRedrawPoint;
  auto& entries = recent.entries;
  const auto index = static_cast<std::size_t>(entry - 1);
  const ShortStr name = entries[index].name;
  switch (probeFile(target, name.view())) {
    case ReadResult::Status::kRead:
      return makeCurrent(target, recent, name.view());
    case ReadResult::Status::kMissing:
      // The entries after it move up; the last one is free.
      std::move(entries.begin() + static_cast<std::ptrdiff_t>(index) + 1, entries.end(),
                entries.begin() + static_cast<std::ptrdiff_t>(index));
      entries.back() = {};
      return AfterFileCommand::kFileMenuAgain;
    case ReadResult::Status::kFailed:
      break;
  }
  return AfterFileCommand::kRedrawPoint;
}

AfterFileCommand showListing(EditTarget& target, RecentFiles& recent, FileOnDisk& disk, const SaveAs& saveAs) {
  if (confirmDiscard(target, recent, disk, saveAs) == key::kEsc) return AfterFileCommand::kRedrawPoint;
  if (probeFile(target, kListingName) == ReadResult::Status::kFailed) return AfterFileCommand::kRedrawPoint;
  return makeCurrent(target, recent, kListingName);
}

}  // namespace file_menu

RecoveryFile writeRecoveryFile(const TextBuffer& buffer, std::string_view currentName, Files& files) {
  RecoveryFile recovery;
  recovery.needed = buffer.modified() || buffer.lineChanged();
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
