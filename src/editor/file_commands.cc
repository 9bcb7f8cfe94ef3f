#include "editor/file_commands.h"

#include <string>

#include "platform/cp852.h"
#include "platform/file_names.h"
#include "platform/key_codes.h"
#include "ui/windows.h"

namespace {

constexpr std::string_view kSaveQuestion = "   Uložit změny? a/n"_cp852;
constexpr std::string_view kSaveHint = " ESC=zpět"_cp852;
constexpr std::string_view kSaveFailed = "SOUBOR NELZE ULOŽIT: "_cp852;


std::uint8_t upperAscii(std::uint8_t key) { return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key; }

}  // namespace

bool saveFile(EditTarget& target, RecentFiles& recent, const SaveAs& saveAs) {
  RecentFile& current = recent.current();
  std::string_view name = trimFileName(current.name);
  if (name.empty()) return saveAs && saveAs();
  const EditorView& view = target.view;
  current.cursor = {view.cursorColumn, view.cursorLine, view.topLine};
  FileResult written = target.buffer.saveText(target.files, name);
  if (!written) {
    fullScreenWindow(target.ui);
    showErrorLine(target.ui, std::string(kSaveFailed) + cp852::fromUtf8(written.error));
  }
  return written.ok;
}

std::uint8_t confirmDiscard(EditTarget& target, RecentFiles& recent, const SaveAs& saveAs) {
  if (!target.buffer.modified) return key::kEnter;
  UiContext& ui = target.ui;
  fullScreenWindow(ui);
  showStatusLine(ui, kSaveHint);
  showMessageBox(ui, kSaveQuestion);
  for (;;) {
    std::uint8_t key = ui.console.readKey();
    if (key == 0) {
      ui.console.readKey();  // an extended key answers nothing
      continue;
    }
    key = upperAscii(key);
    if (key == key::kEsc || key == 'N') {
      fullScreenWindow(ui);
      return key;
    }
    if (key == key::kEnter || key == 'A' || key == 'Y') {
      fullScreenWindow(ui);
      return saveFile(target, recent, saveAs) ? key : key::kEsc;
    }
  }
}
