// ModuleCommands: the module link as the editor uses it: the download that
// follows a compile (and the stepping mode after it), and the Tools items
// "načíst Data" and "načíst Hodnotu".
//
// Each command takes the serial line when it begins (a line that cannot be
// taken is reported on the status line and the command ends) and lets it go
// when it ends, so other programs may use the device in between. Each
// returns where the editor goes on: the loading point after a data file was
// received (the file is then the current one), otherwise the editor's return
// path. The module state that lives from one command to the next (the value
// reception's code and reply mode) is kept here for the whole run.
//
// The commands work on the application's toolkit, editor, files, clock,
// settings and recent files, which must outlive them.
#pragma once

#include <cstdint>

#include "app/module_connection.h"
#include "config/config.h"
#include "editor/editor.h"
#include "link/packets.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "ui/ui_context.h"

class ModuleCommands {
 public:
  ModuleCommands(UiContext& ui, Editor& editor, Files& files, Clock& clock, Config& config, RecentFiles& recent,
                 const LinkOptions& options);

  // After a compile whose result window is up with blocks to send: the
  // connection prompt, the download with its checksum, and the stepping mode
  // when the program was compiled with stepping points.
  Resume download();
  // Tools, "načíst Data": the unsaved-changes prompt, the layout dialog and
  // the reception into the next DATAn.TXT, which the editor then opens.
  Resume receiveDataCommand();
  // Tools, "načíst Hodnotu": the value reception until Esc.
  Resume receiveValueCommand();

 private:
  // Takes the line, or shows why it cannot be taken.
  bool openLine();
  // The stepping mode over the editor's text, for the last compile.
  void step();

  UiContext& ui_;
  Editor& editor_;
  Files& files_;
  Clock& clock_;
  Config& config_;
  RecentFiles& recent_;
  ModuleConnection connection_;
  ModuleState state_;
  std::uint16_t valueCode_ = 0;
};
