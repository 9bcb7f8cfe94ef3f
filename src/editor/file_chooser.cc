/*
 * Lets the user pick or type a file name in a loop around the selection widget. Each outer pass
 * reads the directory under the current mask and builds a fresh sorted list; the inner loop
 * repeats the widget until its text passes the name rule. A text with an asterisk becomes the next
 * mask and starts another outer pass, while a plain name ends the loop and is looked up on disk,
 * being created empty if absent. The mask and the name are the caller's variables, so a changed
 * mask survives even a cancel.
 */
#include "editor/file_chooser.h"

#include <algorithm>

#include "platform/cp852.h"
#include "platform/file_name_rule.h"
#include "platform/file_names.h"
#include "platform/key_codes.h"
#include "platform/text.h"
#include "ui/selection_widget.h"
#include "ui/text_output.h"
#include "ui/windows.h"

namespace {

constexpr std::string_view kMaskHint = "\"*\"=nabídne všechny soubory TVX"_cp852;
constexpr std::string_view kListFailed = "ADRESÁŘ NELZE PŘEČÍST: "_cp852;
constexpr std::string_view kRefused = " NELZE ";
constexpr std::string_view kAllSources = "*.TVX";
constexpr std::string_view kDefaultExtension = ".TVX";
constexpr char kEsc = 27;

constexpr std::size_t kLabelLimit = 15;
constexpr std::size_t kLabelTail = 17;

// The chooser's place: the window under its title row.
constexpr SelectionWidget kPlace{24, 5, 32, 17};

std::string upperCased(std::string_view name) {
  std::string upper(name);
  for (char& ch : upper) ch = static_cast<char>(upperAscii(static_cast<std::uint8_t>(ch)));
  return upper;
}

// The typed name as a file name: upper case, with ".TVX" added when it has
// no extension; empty when it breaks the rule (a mask is returned as typed).
ShortStr fileNameFor(ShortStr typed) {
  upcaseOutsideQuotes(typed);
  const std::string_view name = trimFileName(typed.view());
  if (name.empty() || !isValidFileName(name)) return {};
  // A mask leaves before the extension step, so "*" stays "*" and is not turned into "*.TVX" here.
  if (name.find('*') != std::string_view::npos) return ShortStr(name);
  ShortStr full(name);
  if (name.find('.') == std::string_view::npos) full += kDefaultExtension;
  // The length is judged after the extension is added: "prog" gives "PROG.TVX", while a
  // nine-letter name comes back empty and is refused.
  return isShortFileName(full.view()) ? full : ShortStr();
}

// " NELZE " on red over the name field until a key is pressed.
void refuse(UiContext& ui, const SelectionWidget& widget) {
  Screen& screen = ui.screen();
  screen.fullScreenWindow();
  screen.gotoXY(selectionFieldColumn(widget), widget.row);
  screen.setForeground(kWhite);
  screen.setBackground(kRed);
  screen.write(kRefused);
  // An extended key delivers 0 and then a second code; left unread, that code would reach the
  // widget as a key of its own.
  if (ui.console.readKey() == 0) ui.console.readKey();
}

}  // namespace

std::vector<ShortStr> chooserList(Files& files, std::string_view mask, std::string& error) {
  std::vector<std::string> found;
  const FileResult listed = files.listMatching(trimFileName(mask) == "*" ? kAllSources : mask, found);
  error = listed ? std::string() : listed.error;
  std::vector<std::string> names;
  for (const std::string& name : found) {
    if (isShortFileName(name)) names.push_back(upperCased(name));
  }
  // unique() drops only neighbouring duplicates, so the sort must come first. The cut to the limit
  // follows both, so duplicates take no places in the list.
  std::sort(names.begin(), names.end());
  // "prog.tvx" and "PROG.TVX" are one name to the program.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  names.resize(std::min(names.size(), kChooserListLimit));
  std::vector<ShortStr> list;
  list.reserve(names.size());
  for (const std::string& name : names) list.push_back(padFileName(name));
  return list;
}

ShortStr directoryLabel(std::string_view directory) {
  std::string label(directory);
  if (label.empty() || label.back() != '/') label += '/';
  // The min() matters for a label of exactly 16 characters: 16 - 17 would wrap around and make
  // substr() throw. Such a label is kept whole behind the dots.
  if (label.size() > kLabelLimit) label = ".." + label.substr(label.size() - std::min(label.size(), kLabelTail));
  return ShortStr(label);
}

ChooserResult chooseFile(UiContext& ui, Files& files, std::string_view title, std::string_view currentName,
                         ShortStr& fileMask, ShortStr& name) {
  fullScreenWindow(ui);
  showStatusLine(ui, kMaskHint);
  const std::string_view current = trimFileName(currentName);
  // With "PROG.LST" current, the mask becomes "*.LST"; a name without a dot leaves the caller's
  // mask alone.
  if (const std::size_t dot = current.find('.'); dot != std::string_view::npos) {
    fileMask = ShortStr("*").append(current.substr(dot));
  }
  SelectionWidget widget = kPlace;
  widget.title = title;
  const ShortStr label = directoryLabel(files.currentDirectory());
  widget.label = label.view();
  ShortStr start = name;
  for (;;) {
    if (trimFileName(fileMask.view()) == "*") fileMask = kAllSources;
    std::string error;
    const std::vector<ShortStr> list = chooserList(files, fileMask.view(), error);
    if (!error.empty()) {
      fullScreenWindow(ui);
      showErrorLine(ui, std::string(kListFailed) + cp852::fromUtf8(error));
    }
    // With nothing to list, the field starts on the mask, ready to be edited.
    if (list.empty()) start = fileMask;
    for (;;) {
      if (runSelectionWidget(ui, widget, list, start) != key::kEnter) {
        name = ShortStr(1, kEsc);
        return {Chosen::kCancelled};
      }
      // A mask also counts as a valid answer here and is told apart below.
      if (!fileNameFor(start).empty()) break;
      refuse(ui, widget);
    }
    const ShortStr chosen = fileNameFor(start);
    if (chosen.find('*') != std::string::npos) {
      fileMask = chosen;
      start = chosen;
      continue;
    }
    // The name is set before the disk is touched, so the caller has it even when creation fails.
    name = padFileName(chosen.view());
    if (files.exists(chosen.view())) return {Chosen::kExisting};
    if (FileResult made = files.create(chosen.view(), ""); !made) return {Chosen::kNotCreated, made.error};
    return {Chosen::kCreated};
  }
}
