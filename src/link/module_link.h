// ModuleLink: the byte layer of the connection to the module, and the tick
// count that every wait of the module link is measured in.
//
// Every byte sent comes back from the module as an echo, which `sendByte`
// takes off the line. Waits are counted in ticks of the TickTimer (0.858 ms
// each at the least) and sleep on the line until a byte comes or their ticks
// are spent. The link tests the
// keyboard only through `keyWaiting`, and never reads a key: the key that
// ends a wait is left for the caller.
//
// `openLine` begins every exchange; it takes the serial line (if it is not
// held already) and drops whatever the module sent before. The line stays
// held until `releaseLine`, which the operation that talks to the module
// calls when it is done, so that two programs never interleave their bytes.
// The link works on a line, a time source and a key test that the caller
// owns and keeps alive as long as the link.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/serial_line.h"
#include "platform/tick_timer.h"

// Whether a key is waiting to be read; it must not read the key.
using KeyWaiting = std::function<bool()>;

class ModuleLink {
 public:
  // How long sendByte waits for the echo of a byte.
  static constexpr std::uint8_t kEchoWaitTicks = 11;

  // Without a key test no key is ever waiting.
  ModuleLink(SerialLine& line, TimeSource& time, KeyWaiting keyWaiting = {});

  // Takes the line and drops every byte received so far. A line that cannot
  // be taken is reported; the exchange then goes on as if no module were
  // there.
  SerialOpen openLine();
  void releaseLine();

  void startTicks() { timer_.startTicks(); }
  std::uint8_t readTicks() { return timer_.readTicks(); }

  // The next byte received within `waitTicks` ticks, counted from wherever
  // the tick count stands (modulo 256).
  std::optional<std::uint8_t> receiveByte(std::uint8_t waitTicks);
  // Sends `value`, adds it to `sum` (modulo 256) and takes its echo, waiting
  // kEchoWaitTicks ticks at most for it.
  void sendByte(std::uint8_t value, std::uint8_t& sum);
  void sendByte(std::uint8_t value);

  bool keyWaiting() { return keyWaiting_ && keyWaiting_(); }

 private:
  SerialLine& line_;
  TickTimer timer_;
  KeyWaiting keyWaiting_;
};
