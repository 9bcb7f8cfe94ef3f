// A module played from a script of replies, each due after the system has
// written a given number of bytes: what a module on the line answers to
// packets and chunks whose lengths the test knows.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/testing/fake_serial.h"
#include "platform/tick_timer.h"

using Bytes = std::vector<std::uint8_t>;

struct Reply {
  Bytes bytes;
  int afterTicks = 0;    // after the byte that is due
  int spacingTicks = 0;  // between its bytes
};

// Replies keyed by the count of bytes written (from 1) that they follow.
using ModuleScript = std::multimap<std::size_t, Reply>;

inline void playScript(FakeSerial& serial, ModuleScript script) {
  serial.onWrite = [&serial, script = std::move(script), count = std::size_t{0}](std::uint8_t) mutable {
    ++count;
    const auto [first, last] = script.equal_range(count);
    for (auto it = first; it != last; ++it) {
      serial.arrive(it->second.bytes, it->second.afterTicks * TickTimer::kTickNs,
                    it->second.spacingTicks * TickTimer::kTickNs);
    }
  };
}

// The replies of a module that takes a block of `count` bytes in chunks of
// up to `chunk` bytes, the system's bytes counted from `written`; returns the
// count after the block. The block's last chunk is answered with 80.
inline std::size_t takeBlock(ModuleScript& script, std::size_t written, std::uint16_t count, std::uint8_t chunk = 16) {
  written += 6;
  std::uint16_t left = count;
  std::uint8_t next = static_cast<std::uint8_t>(left < chunk ? left : chunk);
  script.insert({written, {{next}}});
  while (left > 0) {
    written += next + 1u;
    left = static_cast<std::uint16_t>(left - next);
    next = static_cast<std::uint8_t>(left < chunk ? left : chunk);
    script.insert({written, {{static_cast<std::uint8_t>(left == 0 ? 80 : next)}}});
  }
  return written;
}
