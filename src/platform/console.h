// Console: the text screen and the PC keyboard as the rest of the program
// sees them.
//
// Keys follow the PC keyboard model: `readKey` returns a character code, or 0
// followed (on the next call) by the scan code of an extended key. The shift
// state is the PC keyboard flag byte. Every wait blocks in the operating
// system; nothing spins. The real console is the Terminal; tests use
// FakeConsole from platform/testing.
#pragma once

#include <cstdint>

#include "platform/screen.h"

namespace shift {
inline constexpr std::uint8_t kRightShift = 0x01;
inline constexpr std::uint8_t kLeftShift = 0x02;
inline constexpr std::uint8_t kCtrl = 0x04;
inline constexpr std::uint8_t kAlt = 0x08;
inline constexpr std::uint8_t kCapsLock = 0x40;
}  // namespace shift

class Console {
 public:
  virtual ~Console() = default;

  virtual Screen& screen() = 0;

  // True when a key code can be read without waiting. Never blocks.
  virtual bool keyPressed() = 0;
  // The next key code; waits (showing the screen) until there is one.
  virtual std::uint8_t readKey() = 0;
  // The shift flags: those of a key that is waiting or was just read, and of
  // the modifier keys held now where the terminal reports them.
  virtual std::uint8_t shiftState() = 0;
  // Whether the key last read came from the numeric keypad or is the
  // keypad's "/" (where the terminal tells them apart).
  virtual bool lastKeyFromKeypad() = 0;
  // Whether the key last read arrived as pasted text rather than typed.
  virtual bool lastKeyPasted() { return false; }
  // Shows the screen, then sleeps until new input arrives (a key or a change
  // of the shift state) or `timeoutMs` passes; a negative timeout waits for
  // input only.
  virtual void waitForInput(int timeoutMs) = 0;
  // Shows the screen now, for progress during long work.
  virtual void present() = 0;
};
