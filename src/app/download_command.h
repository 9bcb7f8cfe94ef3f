// The headless download: `tovak --download FILE [--port DEVICE]
// [--wait SECONDS] [--trace FILE]`.
//
// FILE is compiled exactly as `--compile` compiles it (the same output, exit
// 1 on a compile error), then the blocks marked for sending go to the module
// on the settings' COM port (tovak.ini in the current directory) or on
// DEVICE, and the module's checksum is awaited. Progress goes to `err`: a bar
// on a terminal, a few lines otherwise. The module must answer the command
// that opens a block within the wait (default 30 s); nobody can press a key.
// A program compiled with stepping points is downloaded, and the run says
// that stepping needs the editor.
//
// Exit codes: 0 every block sent was taken and the checksum matched (or none
// was checked); 1 and 2 as --compile; 3 a link failure, "tovak: DEVICE:
// MESSAGE" on `err`, MESSAGE the download's own text ("2 přenos přerušen
// -chybná odpověď", "chybný kontrolní součet") or "no module answered within
// N s"; 3 also when the line or the code file cannot be opened.
#pragma once

#include <iosfwd>

#include "app/command_line_file.h"
#include "app/module_connection.h"

class Clock;
class Files;

struct DownloadOptions {
  LinkOptions link;
  int waitSeconds = 30;
  bool progressBar = false;
};

int runDownloadCommand(const CommandLineFile& file, const DownloadOptions& options, Files& files, Clock& clock,
                       std::ostream& out, std::ostream& err);
