// The key decoder: terminal input bytes to keys of the PC keyboard model.
//
// A pure function over bytes. It understands xterm, VT220, rxvt and Linux
// console sequences (CSI and SS3 with modifier parameters), ESC-prefixed Alt,
// UTF-8 text (mapped to CP852; characters CP852 lacks are dropped) and the
// kitty keyboard protocol (key events with modifiers, press/repeat/release
// event types, modifier keys as keys of their own, keypad keys), plus the
// terminal's answers to the start-up queries. Malformed or unknown sequences
// are dropped whole without producing anything.
//
// Keys come out as the PC keyboard reports them: `charCode` non-zero for a
// character (CP852), or 0 with the extended `scanCode` (Left 75, F9 67,
// Alt+S 31 ...). A Shift that can only be inferred (an upper-case letter, a
// shifted symbol, a CSI modifier) is reported as the right Shift, so that Alt
// with an inferred Shift never looks like the Alt+left Shift gesture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct InputEvent {
  enum class Kind : std::uint8_t {
    kKey,                // a key press (or repeat) for the program
    kModifiers,          // a modifier key went down or up (kitty only): `shift` is the new state
    kKittySupported,     // the terminal answered the kitty keyboard query
    kDeviceAttributes,   // the terminal answered the primary device attributes query
  };
  Kind kind = Kind::kKey;
  std::uint8_t charCode = 0;
  std::uint8_t scanCode = 0;
  std::uint8_t shift = 0;   // PC shift flags that came with the event
  bool keypad = false;      // from the numeric keypad, or the keypad "/"
  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

struct DecodedInput {
  std::vector<InputEvent> events;
  // Bytes used; the rest is the start of a sequence still arriving.
  std::size_t consumed = 0;
};

// Decodes as much of `bytes` as forms whole sequences. When `endOfBurst` is
// set (no further byte arrived within a short wait), an incomplete sequence
// is resolved instead of kept: a lone ESC is the Esc key, ESC followed by a
// character is Alt with that key, and any other cut sequence is dropped.
// `modifiersHeld` is the shift state known from earlier kitty modifier
// events; it tells left from right Shift for kitty key events.
DecodedInput decodeInput(std::string_view bytes, bool endOfBurst, std::uint8_t modifiersHeld = 0);
