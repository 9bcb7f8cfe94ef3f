/*
 * Runs the menus as a loop: run() opens one, and the Choice it returns either ends the visit or
 * names the menu to open next. pullDownMenu() answers with a low code for closing or moving
 * sideways, or with a character for an item: the capital in its label, or the digit of a recent
 * file. The switch cases therefore hang on the labels, and a label whose capital changes needs its
 * case changed too. Some items hand a command to the editor, some call a hook, and a few are
 * carried out here.
 */
#include "app/menus.h"

#include <utility>

#include "platform/cp852.h"
#include "platform/file_name_rule.h"
#include "platform/key_codes.h"
#include "platform/short_str.h"
#include "platform/text.h"
#include "ui/input_fields.h"
#include "ui/pull_down_menu.h"
#include "ui/windows.h"

namespace {

constexpr int kMenuRow = 2;
constexpr int kFileColumn = 2;
constexpr int kToolsColumn = 12;
constexpr int kHelpColumn = 24;

// Commas separate the items, and the descriptions below follow the same order.
constexpr std::string_view kFileItems = "Otevři,Ulož ,ulož jAko F2,Výpis kódů,Konec  Alt+F4"_cp852;
constexpr std::string_view kFileDescriptions =
    "Vybere jiný soubor,Uloží soubor,Přejmenuje soubor,K hledání \"chyb za běhu\",Návrat do systému"_cp852;
// The leading comma begins a new entry, because this text is appended to a finished list.
constexpr std::string_view kRecentDescription = ",Otevře soubor "_cp852;

// The Tools labels around the port number and the tab-width item's mask.
constexpr std::string_view kToolsItemsToPort = "nAjdi  F7/F8=dál,Kompilace F9,Používat COM"_cp852;
constexpr std::string_view kToolsDataItem = ",načíst Data"_cp852;
constexpr std::string_view kToolsItemsToMask = ",načíst Hodnotu,Čeština Alt+l.Shift,Tabel. "_cp852;
constexpr std::string_view kToolsDescriptions =
    "Hledá text(F7:kurzoru/F8:další),Zpracuje program,Přepne výstup,Příjem z modulu,Příjem z modulu,"
    "Vypne/zapne diakritiku"_cp852;

constexpr std::string_view kHelpItems = "seznam Instrukcí,Kompilátor+modul,Editor,O programu"_cp852;
constexpr std::string_view kHelpDescriptions = "nápověda k insrukci na kurzoru = F1"_cp852;

// The tab-width field stands on the number of the Tabel. item.
constexpr int kTabFieldColumn = 26;
// Tabel. is the seventh item, so an item added above it moves this row as well.
constexpr int kTabFieldRow = 8;
constexpr int kTabFieldWidth = 2;
constexpr std::uint16_t kMaxTabWidth = 80;
// At most this many characters of the mask stand before the number; a longer piece would push the
// number away from kTabFieldColumn.
constexpr std::size_t kTabMaskShown = 5;

// Entries 2 to 7 of the recent list, up to the first empty one, as items
// "1." to "6." with their names padded as the list keeps them.
void addRecentFiles(const RecentFiles& recent, std::string& items, std::string& descriptions) {
  for (int entry = 2; entry <= RecentFiles::kCount; ++entry) {
    const ShortStr& name = recent.entries[static_cast<std::size_t>(entry - 1)].name;
    if (isEmptyFileName(name.view())) break;
    // The label is one less than the entry: entry 2 lies in entries[1] and is shown as "1.".
    items.append(",").append(1, static_cast<char>('0' + entry - 1)).append(".").append(name.view());
    descriptions.append(kRecentDescription).append(name.view());
  }
}

std::string toolsItems(std::uint8_t comPort, const TextBuffer& buffer) {
  std::string items(kToolsItemsToPort);
  // Port 2 completes the label to "Používat COM2"; the next piece starts with a comma and so
  // begins a new item.
  items.append(wordToText(comPort).view());
  items.append(kToolsDataItem);
  items.append(kToolsItemsToMask);
  items.append(buffer.fileMask().view().substr(0, kTabMaskShown)).append(":");
  items.append(wordToText(buffer.tabWidth()).view());
  return items;
}

}  // namespace

Menus::Menus(UiContext& ui, Editor& editor, Config& config, RecentFiles& recent, std::function<void()> showTitle)
    : ui_(ui), editor_(editor), config_(config), recent_(recent), showTitle_(std::move(showTitle)) {}

MenuEnd Menus::run(MenuName first) {
  MenuName menu = first;
  for (;;) {
    const Choice choice = menu == MenuName::kFile ? fileMenu() : menu == MenuName::kTools ? toolsMenu() : helpMenu();
    if (choice.done) return choice.end;
    menu = choice.next;
  }
}

Menus::Choice Menus::fileMenu() {
  std::string items(kFileItems);
  std::string descriptions(kFileDescriptions);
  addRecentFiles(recent_, items, descriptions);
  const std::uint8_t result =
      pullDownMenu(ui_, kFileColumn, kMenuRow, items, descriptions, editor_.view().menuSelection);
  // The codes up to kRight are no items and must be dealt with before the switch.
  if (result <= menu_result::kRight)
    return moveOrClose(result, MenuName::kHelp, MenuName::kTools, Resume::kRedrawPoint);
  editor_.drawText();
  switch (result) {
    case 'O':
      return carryOut(hooks.open, MenuName::kFile, Resume::kRedrawPoint);
    case 'U':
      editor_.enterWith(EditorCommand::kSave);
      // Here the end keeps its defaults: no quit, and the editor goes on at kRedrawPoint with the
      // command it was given.
      return {true};
    case 'A':
      return carryOut(hooks.saveAs, MenuName::kFile, Resume::kRedrawPoint);
    case 'V':
      return carryOut(hooks.showListing, MenuName::kFile, Resume::kRedrawPoint);
    case 'K':
      // The inner true is MenuEnd::quit, the only place where it is set.
      return {true, {true}};
    default: {
      // The hook is tested here because carryOut() sees only the lambda, which counts as set even
      // when openRecent is empty, and calling an empty std::function throws.
      if (result < '1' || result > '6' || !hooks.openRecent) return {true};
      const int entry = result - '0' + 1;  // "1." is entry 2
      return carryOut([this, entry] { return hooks.openRecent(entry); }, MenuName::kFile, Resume::kRedrawPoint);
    }
  }
}

Menus::Choice Menus::toolsMenu() {
  // A reference to the editor's own field, so the reset below reaches the editor.
  std::uint8_t& selection = editor_.view().menuSelection;
  const std::uint8_t result = pullDownMenu(ui_, kToolsColumn, kMenuRow, toolsItems(config_.comPort, editor_.buffer()),
                                           kToolsDescriptions, selection);
  // Cleared for every result, so the menu that opens next, Tools itself after 'P' included, does
  // not take over this highlight.
  selection = 0;
  if (result <= menu_result::kRight) {
    return moveOrClose(result, MenuName::kFile, MenuName::kHelp, Resume::kReturnToEditor);
  }
  switch (result) {
    case 'A':
      editor_.enterWith(EditorCommand::kFindAndReplace);
      return {true};
    case 'K':
      editor_.enterWith(EditorCommand::kCompile);
      return {true};
    case 'P':
      // Port 1 becomes 2 and any other value becomes 1. Tools then opens again, with its label
      // rebuilt for the new port.
      config_.comPort = config_.comPort == 1 ? 2 : 1;
      return {false, {}, MenuName::kTools};
    case 'D':
      return carryOut(hooks.receiveData, MenuName::kTools, Resume::kReturnToEditor);
    case 'H':
      return carryOut(hooks.receiveValue, MenuName::kTools, Resume::kReturnToEditor);
    case 'C':
      editor_.enterWith(EditorCommand::kToggleLayout);
      return {true};
    case 'T':
      return setTabWidth();
    default:
      return {true, {false, Resume::kReturnToEditor}};
  }
}

Menus::Choice Menus::helpMenu() {
  const std::uint8_t result =
      pullDownMenu(ui_, kHelpColumn, kMenuRow, kHelpItems, kHelpDescriptions, editor_.view().menuSelection);
  if (result <= menu_result::kRight) {
    return moveOrClose(result, MenuName::kTools, MenuName::kFile, Resume::kReturnToEditor);
  }
  editor_.drawText();
  if (result == 'O') return aboutProgram();
  // As with the recent files, an unset hook has to be caught before the lambda hides it. Every
  // letter but 'O' is passed on as the topic.
  if (!hooks.helpTopic) return {true, {false, Resume::kReturnToEditor}};
  return carryOut([this, result] { return hooks.helpTopic(result); }, MenuName::kHelp, Resume::kReturnToEditor);
}

// The caller gives both neighbours and the place to go on when the menu closes, which is
// kRedrawPoint for File and kReturnToEditor for the other two.
Menus::Choice Menus::moveOrClose(std::uint8_t result, MenuName left, MenuName right, Resume closed) {
  if (result == menu_result::kClosed) return {true, {false, closed}};
  // The neighbour opens over the text, not over this menu's box.
  editor_.drawText();
  return {false, {}, result == menu_result::kLeft ? left : right};
}

// Calls the hook and turns its answer into a Choice. Three answers end the visit, each with the
// Resume of the same name; kMenuAgain leaves the switch and opens `menu` once more. Without a hook
// the visit ends at `unset` and nothing is drawn.
Menus::Choice Menus::carryOut(const std::function<AfterItem()>& hook, MenuName menu, Resume unset) {
  if (!hook) return {true, {false, unset}};
  switch (hook()) {
    case AfterItem::kRedrawPoint:
      return {true, {false, Resume::kRedrawPoint}};
    case AfterItem::kLoadingPoint:
      return {true, {false, Resume::kLoadingPoint}};
    case AfterItem::kReturnToEditor:
      return {true, {false, Resume::kReturnToEditor}};
    case AfterItem::kMenuAgain:
      break;
  }
  // The menu may come back shorter.
  editor_.drawText();
  return {false, {}, menu};
}

Menus::Choice Menus::setTabWidth() {
  TextBuffer& buffer = editor_.buffer();
  std::uint16_t width = buffer.tabWidth();
  // The field's column and row are given for the whole screen, so the full window is set first.
  fullScreenWindow(ui_);
  // Only Enter takes the number over; any other way out leaves the width and the settings as they
  // were. The upper limit of 80 fits the cast to 8 bits.
  if (editNumberField(ui_, kTabFieldColumn, kTabFieldRow, kTabFieldWidth, width, 1, kMaxTabWidth) == key::kEnter) {
    // The buffer takes the new width and returns the settings text to match, so the two are
    // changed together.
    config_.tabSettings = buffer.setTabWidth(static_cast<std::uint8_t>(width), config_.tabSettings.view());
  }
  fullScreenWindow(ui_);
  return {true, {false, Resume::kRedrawPoint}};
}

Menus::Choice Menus::aboutProgram() {
  showTitle_();
  Console& console = ui_.console;
  // A first code of 0 announces a special key whose second code follows; left unread, it would
  // reach the editor as a key of its own.
  if (console.readKey() == 0) console.readKey();
  fullScreenWindow(ui_);
  return {true, {false, Resume::kRedrawPoint}};
}
