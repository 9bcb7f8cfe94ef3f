// The editor's key reader with the Czech typewriter layout, and the switch
// between that layout and the plain US one.
//
// With the Czech mode on, readKeyTranslated turns the US keyboard into the
// Czech one in CP852: Y and Z swapped, accented small letters on the digit
// row, the digits on Shift, two dead keys (Shift+= for the háček, = for the
// čárka), a few punctuation keys moved, and Caps Lock applied to the accented
// letters. Keypad keys and the keypad "/" are never translated, so the keypad
// digits stay digits. Menus and plain key waits read the console directly.
// A pending dead key lives only inside one call. The mode flag belongs to the
// configuration; toggleCzech flips it through the toolkit, and its callers
// redraw the frame so the menu bar shows or drops its accents.
#pragma once

#include <cstdint>

#include "ui/ui_context.h"

// The code readKeyTranslated returns when Alt and left Shift alone are held:
// the caller switches the layout.
inline constexpr std::uint8_t kLayoutToggleKey = 10;

// The PC shift flags: bit 0 right Shift, 1 left Shift, 2 Ctrl, 3 Alt, 6 Caps Lock.
std::uint8_t shiftState(UiContext& ui);

// Sleeps until Alt is no longer held, or until a key is typed ahead.
void waitAltReleased(UiContext& ui);

// What ended a wait for a key.
enum class KeyWait : std::uint8_t {
  kKey,               // a key is waiting
  kAltAlone,          // Alt was pressed and released with no key between
  kAltWithLeftShift,  // Alt and left Shift are held without another modifier
};

// Sleeps until a key is waiting or the modifier keys alone made a gesture;
// Alt with left Shift counts only when `layoutGesture` is set (elsewhere it
// is Alt held with a Shift, and ends as Alt alone when they are released).
// A key typed with Alt held is a key, not a gesture.
KeyWait waitForKeyOrGesture(UiContext& ui, bool layoutGesture);

// Flips the Czech mode, then waits until Alt is released so that the gesture
// that asked for it toggles only once.
void toggleCzech(UiContext& ui);

// The next key as the current layout makes it: a character code; 0 for an
// extended key, whose scan code the caller reads next with Console::readKey;
// kLayoutToggleKey when Alt and left Shift are held without any other
// modifier and no key is waiting (no key is read then); a key typed with
// them is read as that key.
std::uint8_t readKeyTranslated(UiContext& ui);
