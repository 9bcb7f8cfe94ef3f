#include "link/module_link.h"

#include <utility>

ModuleLink::ModuleLink(SerialLine& line, TimeSource& time, KeyWaiting keyWaiting)
    : line_(line), timer_(time), keyWaiting_(std::move(keyWaiting)) {}

SerialOpen ModuleLink::openLine() {
  SerialOpen opened = line_.acquire();
  // A UART's single receive register holds at most one stale byte, which one
  // read clears; a buffered line may hold many.
  line_.discardInput();
  return opened;
}

void ModuleLink::releaseLine() { line_.release(); }

std::optional<std::uint8_t> ModuleLink::receiveByte(std::uint8_t waitTicks) {
  const std::uint8_t deadline = static_cast<std::uint8_t>(readTicks() + waitTicks);
  for (;;) {
    if (std::optional<std::uint8_t> byte = line_.readByte()) return byte;
    if (timer_.readTicksSlept(deadline) == deadline) return line_.readByte();
    line_.waitForByte(timer_.nsToTick(deadline));
  }
}

void ModuleLink::sendByte(std::uint8_t value, std::uint8_t& sum) {
  line_.writeByte(value);
  sum = static_cast<std::uint8_t>(sum + value);
  receiveByte(kEchoWaitTicks);
}

void ModuleLink::sendByte(std::uint8_t value) {
  std::uint8_t unused = 0;
  sendByte(value, unused);
}
