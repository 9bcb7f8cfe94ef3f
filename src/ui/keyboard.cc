#include "ui/keyboard.h"

#include <array>

namespace {

constexpr std::uint8_t kModifierBits = 0x0F;
constexpr std::uint8_t kAltWithLeftShift = shift::kAlt | shift::kLeftShift;
constexpr std::uint8_t kEitherShift = shift::kRightShift | shift::kLeftShift;

enum class DeadKey { kNone, kHacek, kCarka };

struct Mapping {
  std::uint8_t key;
  std::uint8_t result;
  DeadKey dead = DeadKey::kNone;  // the key makes this dead key pending instead
};

template <std::size_t N>
const Mapping* find(const std::array<Mapping, N>& table, std::uint8_t key) {
  for (const Mapping& entry : table) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

template <std::size_t N>
std::uint8_t apply(const std::array<Mapping, N>& table, std::uint8_t key) {
  const Mapping* entry = find(table, key);
  return entry ? entry->result : key;
}

// The dead keys compose with the letters as the keyboard gives them after
// the Y/Z swap.
// clang-format off
constexpr std::array<Mapping, 18> kHacek = {{
    {'C', 0xAC}, {'D', 0xD2}, {'E', 0xB7}, {'N', 0xD5}, {'R', 0xFC}, {'S', 0xE6},
    {'T', 0x9B}, {'U', 0xDE}, {'Z', 0xA6}, {'c', 0x9F}, {'d', 0xD4}, {'e', 0xD8},
    {'n', 0xE5}, {'r', 0xFD}, {'s', 0xE7}, {'t', 0x9C}, {'u', 0x85}, {'z', 0xA7},
}};

constexpr std::array<Mapping, 12> kCarka = {{
    {'A', 0xB5}, {'E', 0x90}, {'I', 0xD6}, {'O', 0xE0}, {'U', 0xE9}, {'Y', 0xED},
    {'a', 0xA0}, {'e', 0x82}, {'i', 0xA1}, {'o', 0xA2}, {'u', 0xA3}, {'y', 0xEC},
}};

constexpr std::array<Mapping, 19> kUnshifted = {{
    {'1', '+'},  {'2', 0xD8}, {'3', 0xE7}, {'4', 0x9F}, {'5', 0xFD},
    {'6', 0xA7}, {'7', 0xEC}, {'8', 0xA0}, {'9', 0xA1}, {'0', 0x82},
    {'-', '='},  {'=', 0, DeadKey::kCarka}, {'[', 0xA3}, {']', ')'},
    {';', 0x85}, {'"', 0xF5}, {'\\', '\''}, {'/', '-'},  {'?', '_'},
}};

constexpr std::array<Mapping, 20> kShifted = {{
    {'!', '1'}, {'@', '2'}, {'#', '3'}, {'$', '4'}, {'%', '5'},
    {'^', '6'}, {'&', '7'}, {'*', '8'}, {'(', '9'}, {')', '0'},
    {'_', '%'}, {'+', 0, DeadKey::kHacek}, {'{', '/'}, {'}', '('},
    {':', '"'}, {'"', '!'}, {'<', '?'}, {'>', ':'}, {'?', '_'}, {'|', ';'},
}};

constexpr std::array<Mapping, 11> kCapsLock = {{
    {0x82, 0x90}, {0x85, 0xDE}, {0x9F, 0xAC}, {0xA0, 0xB5}, {0xA1, 0xD6}, {0xA3, 0xE9},
    {0xA7, 0xA6}, {0xD8, 0xB7}, {0xE7, 0xE6}, {0xEC, 0xED}, {0xFD, 0xFC},
}};
// clang-format on

std::uint8_t swapYZ(std::uint8_t key) {
  switch (key) {
    case 'z':
      return 'y';
    case 'y':
      return 'z';
    case 'Z':
      return 'Y';
    case 'Y':
      return 'Z';
    default:
      return key;
  }
}

bool altWithLeftShiftAlone(std::uint8_t state) { return (state & kModifierBits) == kAltWithLeftShift; }

}  // namespace

std::uint8_t shiftState(UiContext& ui) { return ui.console.shiftState(); }

void waitAltReleased(UiContext& ui) {
  Console& console = ui.console;
  // The flags of the key just read (Alt+C) count until the next wait; a wait
  // that does not sleep drops them and leaves the modifiers held now, so a
  // terminal that reports no modifier releases does not hold us here until
  // the next key.
  console.waitForInput(0);
  // A key typed ahead carries flags of its own, which no wait changes: it
  // ends the wait instead of keeping it spinning.
  while ((console.shiftState() & shift::kAlt) && !console.keyPressed()) console.waitForInput(-1);
}

KeyWait waitForKeyOrGesture(UiContext& ui, bool layoutGesture) {
  Console& console = ui.console;
  bool altHeld = false;
  // The flags of the key read last count until the next wait; a wait that
  // does not sleep leaves the modifiers held now.
  if (!console.keyPressed()) console.waitForInput(0);
  for (;;) {
    const std::uint8_t held = console.shiftState();
    // A waiting key reports its own flags: Alt and left Shift alone switch
    // the layout, a key typed with them is that key.
    if (layoutGesture && altWithLeftShiftAlone(held) && !console.keyPressed()) return KeyWait::kAltWithLeftShift;
    if (held & shift::kAlt) {
      altHeld = true;
    } else if (altHeld && !console.keyPressed()) {
      return KeyWait::kAltAlone;
    }
    if (console.keyPressed()) return KeyWait::kKey;
    console.waitForInput(-1);
  }
}

void toggleCzech(UiContext& ui) {
  ui.czechMode = !ui.czechMode;
  waitAltReleased(ui);
}

std::uint8_t readKeyTranslated(UiContext& ui) {
  Console& console = ui.console;
  DeadKey pending = DeadKey::kNone;
  for (;;) {
    // The flags of the key read last count until the next wait; the switch
    // must come from the modifiers held now, not from an Alt+Shift key just
    // handled.
    if (!console.keyPressed()) console.waitForInput(0);
    while (!console.keyPressed() && !altWithLeftShiftAlone(console.shiftState())) console.waitForInput(-1);
    // Only the modifiers alone make the switch. A waiting key reports its own
    // flags; were a key typed with Alt and left Shift taken for the switch, it
    // would stay unread and ask for the switch again on every call.
    if (!console.keyPressed()) return kLayoutToggleKey;
    const std::uint8_t state = console.shiftState();

    std::uint8_t key = console.readKey();
    // Keypad keys keep their meaning, and pasted text arrives as it was.
    if (console.lastKeyFromKeypad() || console.lastKeyPasted() || !ui.czechInput()) return key;

    key = swapYZ(key);
    if (key == '`') return ';';
    if (pending == DeadKey::kHacek) key = apply(kHacek, key);
    if (pending == DeadKey::kCarka) key = apply(kCarka, key);
    pending = DeadKey::kNone;

    const Mapping* entry = (state & kEitherShift) ? find(kShifted, key) : find(kUnshifted, key);
    if (entry && entry->dead != DeadKey::kNone) {
      pending = entry->dead;
      continue;
    }
    if (entry) key = entry->result;
    if (state & shift::kCapsLock) key = apply(kCapsLock, key);
    return key;
  }
}
