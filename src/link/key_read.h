// One key read whole, as the module link's dialogs take keys: a character
// code, or 0 and the scan code of an extended key, read together so that no
// scan code is left behind for the editor.
#pragma once

#include <cstdint>

#include "platform/console.h"

struct WholeKey {
  std::uint8_t code = 0;
  std::uint8_t scanCode = 0;  // for code 0
};

inline WholeKey readWholeKey(Console& console) {
  WholeKey key{console.readKey()};
  if (key.code == 0) key.scanCode = console.readKey();
  return key;
}
