// Application: the one object that owns the program's state for a run and
// carries it from start-up through the editor to shut-down.
//
// It owns the settings, the recent files, the instruction table, the screen
// toolkit and (through them) everything the editor and the tools work on;
// the console, the files and the clock are the caller's and outlive it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "config/config.h"
#include "compiler/instruction_table.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "ui/ui_context.h"

struct ExitStatus {
  int code = 0;
  std::string message;  // for standard error once the terminal is restored (UTF-8)
};

class Application {
 public:
  Application(Console& console, Files& files, Clock& clock);

  // Start-up up to and including the title wait: settings, the file named on
  // the command line, the frame and the title screen.
  void startUp(const std::optional<std::string>& commandLineFile);
  // The editor's loop; returns when the program is to end.
  ExitStatus run();

  // The empty application screen with the menu bar.
  void drawFrame();
  // The title box over the current screen.
  void showTitleScreen();
  // The exit path: writes tovak.ini and removes the clipboard file. Nothing
  // when the user stays.
  std::optional<ExitStatus> shutDown();

  const Config& config() const { return config_; }
  const RecentFiles& recentFiles() const { return recent_; }

 private:
  void waitAfterTitle();

  Console& console_;
  Files& files_;
  Clock& clock_;
  InstructionTable instructions_;
  Config config_;
  RecentFiles recent_;
  CursorPlace cursor_;  // the editor's cursor column, line and top line
  std::uint8_t tabWidth_ = 12;
  bool statusMsgShown_ = false;
  UiContext ui_;
};
