// The key decoder: terminal input bytes to keys of the PC keyboard model.
//
// A pure function over bytes. It understands xterm, VT220, rxvt and Linux
// console sequences (CSI and SS3 with modifier parameters), ESC-prefixed Alt,
// UTF-8 text (mapped to CP852; characters CP852 lacks are dropped) and the
// kitty keyboard protocol (key events with modifiers, press/repeat/release
// event types, modifier keys as keys of their own, keypad keys), plus the
// terminal's answers to the start-up queries. Malformed or unknown sequences
// are dropped whole without producing anything; so are mouse reports, focus
// events and the like, which the program never asks for.
//
// Keys come out as the PC keyboard reports them: `charCode` non-zero for a
// character (CP852), or 0 with the extended `scanCode` (Left 75, F9 67,
// Alt+S 31 ...). Where several modifiers are held, Alt picks the code before
// Ctrl, Ctrl before Shift (Ctrl+Shift+Left is 115 with both shift bits).
// Block keys: Ctrl+Insert is the extended 4, Shift+Insert 5, Shift+Delete 6;
// Shift with the movement keys keeps their codes and only sets the bit.
// Ctrl+Enter and Ctrl+J are 10, Ctrl+Space a blank with the Ctrl bit. ESC ESC
// is a single Esc without the Alt bit (Esc pressed twice within a burst must
// not look like Alt held); kitty's Alt+Esc is Esc with the Alt bit.
//
// A Shift that can only be inferred (an upper-case letter, a shifted symbol,
// a CSI modifier) is reported as the right Shift, so that Alt with an
// inferred Shift never looks like the Alt+left Shift gesture. Where kitty
// events told which Shift key is down (`modifiersHeld`), that side is used.
//
// What the terminal layer does with it:
//  - The kitty flags worth pushing are 31: disambiguate (1), event types (2),
//    alternate keys (4), all keys as escape codes (8) and associated text
//    (16). 8 brings the modifier keys as events of their own; 16 brings the
//    text a key types, without which a layout's AltGr characters (the "@",
//    "{" or "#" of a Czech keyboard) would arrive as the plain letter keys.
//  - `modifiersHeld` is the shift state of the last kModifiers event; while
//    kitty flags are pushed, each kKey event that is not pasted also tells the
//    full state in its `shift`. Without kitty it stays 0.
//  - Bytes are kept from one call to the next: `consumed` says how many were
//    used.
//  - A bracketed paste lasts from its start marker to its end marker, across
//    as many calls as its bytes take: `inPaste` says that the bytes ended
//    inside one, and goes with the next bytes. The pasted keys come as the
//    bytes do; only a few bytes wait at the end (a cut end marker, a cut
//    character, a CR that may begin a CR LF). Since
//    only the end marker ends a paste, the terminal layer decides when a
//    paste whose end marker never comes is given up.
//  - The terminal must not ask for the cursor position (its answer `CSI 1;n R`
//    reads as F3 with modifiers) nor send queries answered by OSC or DCS
//    strings (ESC P and ESC ] read as Alt+Shift+P and Alt+]).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct InputEvent {
  enum class Kind : std::uint8_t {
    kKey,               // a key press (or repeat) for the program
    kModifiers,         // a modifier key went down or up (kitty only): `shift` is the new state
    kKittySupported,    // the terminal answered the kitty keyboard query
    kDeviceAttributes,  // the terminal answered the primary device attributes query
  };
  Kind kind = Kind::kKey;
  std::uint8_t charCode = 0;
  std::uint8_t scanCode = 0;
  std::uint8_t shift = 0;  // PC shift flags that came with the event
  bool keypad = false;     // from the numeric keypad, or the keypad "/"
  // Text of a bracketed paste (Enter for its line breaks, Tab, characters),
  // with no shift flags: it was not typed, so no keyboard layout applies.
  bool pasted = false;
  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

struct DecodedInput {
  std::vector<InputEvent> events;
  // Bytes used; the rest is the start of a sequence still arriving.
  std::size_t consumed = 0;
  // The bytes used end inside a bracketed paste that has not ended yet.
  bool inPaste = false;
};

// Decodes as much of `bytes` as forms whole sequences. When `endOfBurst` is
// set (no further byte arrived within a short wait), an incomplete sequence
// is resolved instead of kept: a lone ESC is the Esc key, ESC followed by a
// character is Alt with that key, and any other cut sequence is dropped; then
// everything is consumed, but for the tail of a paste that goes on.
// `modifiersHeld` is the shift state known from earlier kitty modifier
// events; it tells left from right Shift for kitty key events, and it is
// where a modifier key's press or release starts from: the key's own bit
// follows its press and release, never the modifier bits sent with them
// (kitty reports a release with the released key's bit still set, and a
// Shift bit names no side). `inPaste`: the bytes
// go on with the text of a paste whose start marker came before (the
// `inPaste` of the decoding before).
DecodedInput decodeInput(std::string_view bytes, bool endOfBurst, std::uint8_t modifiersHeld = 0, bool inPaste = false);
