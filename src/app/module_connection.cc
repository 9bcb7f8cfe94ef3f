/*
 * Builds the stack of lines that the ModuleLink talks through: the caller's line or a DevicePort
 * at the bottom, a TracedLine around it when a trace is asked for, and the link on top. Each layer
 * works on the one below it by reference, so the lower ones must outlive the upper. The device
 * name is worked out anew whenever it is asked for, which lets a changed setting reach the port
 * without rebuilding the stack.
 */
#include "app/module_connection.h"

#include <cstdio>

#include "link/traced_line.h"
#include "platform/serial_port.h"

// The serial port on the device chosen when the line is taken.
class ModuleConnection::DevicePort final : public SerialLine {
 public:
  explicit DevicePort(const ModuleConnection& connection) : connection_(connection) {}

  SerialOpen acquire() override {
    // A port that is already held keeps its device; a changed COM port takes effect at the first
    // acquire after a release.
    if (!port_.held()) {
      const std::string device = connection_.device();
      if (device != port_.device()) port_.setDevice(device);
    }
    return port_.acquire();
  }
  void release() override { port_.release(); }
  bool held() const override { return port_.held(); }
  void writeByte(std::uint8_t value) override { port_.writeByte(value); }
  std::optional<std::uint8_t> readByte() override { return port_.readByte(); }
  void discardInput() override { port_.discardInput(); }
  void waitForByte(std::int64_t limitNs) override { port_.waitForByte(limitNs); }

 private:
  const ModuleConnection& connection_;
  SerialPort port_;
};

namespace {

std::string traceHeading(Clock& clock) {
  const DateTime now = clock.now();
  char text[96];
  std::snprintf(text, sizeof text, "tovak 6.10: serial line trace begun %04d-%02d-%02d %02d:%02d:%02d", now.year,
                now.month, now.day, now.hour, now.minute, now.second);
  return text;
}

}  // namespace

ModuleConnection::ModuleConnection(const Config& config, const LinkOptions& options, Clock& clock,
                                   KeyWaiting keyWaiting)
    : config_(config), port_(options.port) {
  SerialLine* line = options.line;
  if (!line) {
    // DevicePort and the trace's callback both point back to this object and call device(), which
    // reads port_ and config_.
    device_ = std::make_unique<DevicePort>(*this);
    line = device_.get();
  }
  TimeSource& time = options.time ? *options.time : systemTime_;
  if (options.trace) {
    traced_ =
        std::make_unique<TracedLine>(*line, time, *options.trace, traceHeading(clock), [this] { return device(); });
    line = traced_.get();
  }
  link_ = std::make_unique<ModuleLink>(*line, time, std::move(keyWaiting));
}

// The line is given back while the whole stack still exists; the members then go in reverse order,
// link_ first, then traced_, then device_.
ModuleConnection::~ModuleConnection() { link_->releaseLine(); }

std::string ModuleConnection::device() const {
  if (!port_.empty()) return port_;
  return comPortDevice(config_.comPort, config_.com1Device, config_.com2Device);
}

bool ModuleConnection::openLine(std::string& error) {
  const SerialOpen opened = link_->openLine();
  // On success `error` keeps whatever the caller had in it.
  if (!opened) error = opened.error;
  return opened.ok;
}
