// The three pull-down menus of the menu bar and what their items do.
//
// File opens at column 2, Tools at column 12 and Help at column 24, all in
// row 2 under their names; Left and Right go round File -> Tools -> Help ->
// File. The menus build their item lists anew each time they open: File from
// the recent-file list (one numbered item per file edited before), Tools from
// the serial port setting and the current file's tab width. When a menu
// closes its box is drawn over by the text before the next menu or, for File
// and Help, before the chosen action; Tools keeps its box while its tab-width
// field stands on the item's number.
//
// Carried out here: Ulož, Konec (handed to the application's shut-down),
// the Tools items but for the data and value reception, and "O programu".
// The editor carries out what its own keys do (save, find, compile, the
// layout switch). Items whose work lives elsewhere (the file chooser, the
// listing, the recent files, the module link, the help topics) are hooks the
// application sets; an item whose hook is not set goes back to the editor.
//
// The Menus are owned by the application and work on its editor, settings
// and recent files, which must outlive them. The highlighted item is the
// editor's menuSelection, which the editor resets every turn.
#pragma once

#include <cstdint>
#include <functional>

#include "config/config.h"
#include "editor/editor.h"
#include "ui/ui_context.h"

enum class MenuName : std::uint8_t { kFile, kTools, kHelp };

// Where an item's action leaves the program.
enum class AfterItem : std::uint8_t {
  kRedrawPoint,     // the editor, keeping the text
  kLoadingPoint,    // the editor loads the current file of the recent list
  kReturnToEditor,  // the editor's way back from a tool
  kMenuAgain,       // the menu of the item opens again
};

struct MenuHooks {
  std::function<AfterItem()> open;                         // File: Otevři
  std::function<AfterItem()> saveAs;                       // File: ulož jAko F2
  std::function<AfterItem()> showListing;                  // File: Výpis kódů
  std::function<AfterItem(int entry)> openRecent;          // File: the recent file in entry 2 to 7
  std::function<AfterItem()> receiveData;                  // Tools: načíst Data
  std::function<AfterItem()> receiveValue;                 // Tools: načíst Hodnotu
  std::function<AfterItem(std::uint8_t topic)> helpTopic;  // Help: topic letter I, K or E
};

// How a visit to the menus ends.
struct [[nodiscard]] MenuEnd {
  bool quit = false;  // Konec: the application's shut-down follows
  Resume entry = Resume::kRedrawPoint;
};

class Menus {
 public:
  // `showTitle` draws the title box (the application's).
  Menus(UiContext& ui, Editor& editor, Config& config, RecentFiles& recent, std::function<void()> showTitle);

  // Opens `first`, walks to its neighbours as the user asks and carries out
  // the chosen item. The editor is to go on at the entry returned, unless the
  // user chose Konec.
  MenuEnd run(MenuName first);

  MenuHooks hooks;

 private:
  struct [[nodiscard]] Choice {
    bool done = false;  // an item was carried out, or the menu closed
    MenuEnd end;
    MenuName next = MenuName::kFile;  // otherwise the menu to open
  };
  Choice fileMenu();
  Choice toolsMenu();
  Choice helpMenu();
  // A neighbour (result 1 or 2) or the end of the visit (result 0).
  Choice moveOrClose(std::uint8_t result, MenuName left, MenuName right, Resume closed);
  Choice carryOut(const std::function<AfterItem()>& hook, MenuName menu, Resume unset);
  Choice setTabWidth();
  Choice aboutProgram();

  UiContext& ui_;
  Editor& editor_;
  Config& config_;
  RecentFiles& recent_;
  std::function<void()> showTitle_;
};
