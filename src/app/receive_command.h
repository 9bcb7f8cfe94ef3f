// The headless data reception: `tovak --receive-data [--port DEVICE]
// [--layout BYTES,FIRST,OTHER] [--request N] [--wait SECONDS]
// [--trace FILE]`.
//
// Receives the module's logged data as "načíst Data" does, without the
// screen, into the next free DATAn.TXT of the current directory, and prints
// its name on `out`. The layout and the request come from tovak.ini there
// unless given (a request "N" sends none); the wait (default 30 s) is how
// long the request may go unanswered and how long the module's announcement
// is awaited, since a logging module may announce its data only from time to
// time. Progress goes to `err`.
//
// Exit codes: 0 received; 3 the reception failed ("tovak: DEVICE: MESSAGE",
// the reception's own text or "no module answered within N s"), the file
// could not be written, or no DATAn.TXT name was free ("tovak: MESSAGE");
// no partial file is left behind.
#pragma once

#include <iosfwd>
#include <optional>

#include "app/module_connection.h"
#include "link/data_text.h"
#include "platform/short_str.h"

class Clock;
class Files;

struct ReceiveOptions {
  LinkOptions link;
  std::optional<DataLayout> layout;
  std::optional<ShortStr> request;  // "N" or a number
  int waitSeconds = 30;
  bool progressBar = false;
};

int runReceiveCommand(const ReceiveOptions& options, Files& files, Clock& clock, std::ostream& out, std::ostream& err);
