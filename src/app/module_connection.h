// ModuleConnection: the module link of a run, on the serial device of the
// chosen COM port, with the trace of its bytes when one is asked for.
//
// The device is chosen each time the line is taken: the one given with
// --port for the whole run, otherwise the one the settings name for the
// current COM port (com1=/com2= in tovak.ini, else /dev/ttyS0 or /dev/ttyS1),
// so that a change of the port holds from the next exchange on. With a trace
// file every byte sent and received is written to it (TracedLine). Tests hand
// in a line and a time source of their own instead of the device and the
// system's clock. The settings, the trace file and the lines handed in are
// the caller's and outlive the connection.
#pragma once

#include <memory>
#include <string>

#include "config/config.h"
#include "link/module_link.h"
#include "platform/append_file.h"
#include "platform/clock.h"
#include "platform/serial_line.h"
#include "platform/tick_timer.h"

// What the command line chose for the module link of this run.
struct LinkOptions {
  std::string port;             // --port DEVICE; empty: the settings' device
  AppendFile* trace = nullptr;  // --trace FILE, opened
  SerialLine* line = nullptr;   // for tests: instead of the device
  TimeSource* time = nullptr;   // for tests: instead of the monotonic clock
};

class ModuleConnection {
 public:
  ModuleConnection(const Config& config, const LinkOptions& options, Clock& clock, KeyWaiting keyWaiting);
  ~ModuleConnection();

  ModuleLink& link() { return *link_; }
  // The device the line is taken on now, for messages.
  std::string device() const;
  // Opens the line for an operation: false, with `error` the device and the
  // reason (UTF-8), when it cannot be taken. The operation ends with
  // releaseLine either way.
  bool openLine(std::string& error);

 private:
  class DevicePort;

  const Config& config_;
  std::string port_;
  std::unique_ptr<DevicePort> device_;
  SystemTimeSource systemTime_;
  std::unique_ptr<SerialLine> traced_;
  std::unique_ptr<ModuleLink> link_;
};
