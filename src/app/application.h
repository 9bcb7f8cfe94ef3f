// Application: the one object that owns the program's state for a run and
// carries it from start-up through the editor to shut-down.
//
// It owns the settings, the recent files, the instruction table, the screen
// toolkit and the editor; the console, the files and the clock are the
// caller's and outlive it. Whatever the editor hands back (quitting, menus,
// help, the download) is carried out here before the editor goes on; the
// menus' items that other parts carry out are wired through menus().hooks,
// the module link's commands are moduleCommands(). The help file is read
// from the current directory, or else from the first of the further
// directories the caller names (the installed data; those Files are the
// caller's and outlive the application).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/menus.h"
#include "app/module_commands.h"
#include "app/module_connection.h"
#include "compiler/names/instruction_table.h"
#include "config/config.h"
#include "editor/editor.h"
#include "help/help_viewer.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "ui/ui_context.h"

struct [[nodiscard]] ExitStatus {
  int code = 0;
  std::string message;  // for standard error once the terminal is restored (UTF-8)
};

class Application {
 public:
  Application(Console& console, Files& files, Clock& clock, const LinkOptions& link = {},
              const std::vector<Files*>& helpDirectories = {});

  // Start-up up to and including the title wait: settings, the file named on
  // the command line, the frame and the title screen.
  void startUp(const std::optional<std::string>& commandLineFile);
  // The editor and what it asks for; returns when the program is to end.
  ExitStatus run();

  // The title box over the current screen.
  void showTitleScreen();
  // The exit path: asks about unsaved changes, writes tovak.ini and removes
  // the clipboard file. Nothing when the user stays.
  std::optional<ExitStatus> shutDown();
  // For an end the user did not ask for (a signal, the terminal gone): puts
  // a text with unsaved changes into a recovery file beside its file (see
  // writeRecoveryFile) and returns what to tell the user on the standard
  // error (UTF-8); empty when there was nothing to keep.
  std::string saveUnsavedText();

  const Config& config() const { return config_; }
  const RecentFiles& recentFiles() const { return recent_; }
  Menus& menus() { return menus_; }
  ModuleCommands& moduleCommands() { return module_; }

 private:
  void waitAfterTitle();
  // F1: the help for the word at the cursor, or the Help menu.
  MenuEnd helpForWord();

  Console& console_;
  Files& files_;
  Clock& clock_;
  InstructionTable instructions_;
  Config config_;
  RecentFiles recent_;
  // The toolkit shows the editor's status line, so it is built after it.
  Editor editor_;
  UiContext ui_;
  Menus menus_;
  ModuleCommands module_;
  HelpViewer help_;
};
