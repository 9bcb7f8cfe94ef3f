// The editor's keys: which command each key carries out, whether it needs
// the cursor line in the text first and whether Shift makes it extend the
// selection.
//
// A key is a character code, or 0 and the scan code of an extended key. A
// character the map does not name is typed; an extended key it does not name
// does nothing, once the cursor line is in the text.
#pragma once

#include <cstdint>
#include <span>

enum class KeyCommand : std::uint8_t {
  kMoveLeft,
  kMoveRight,
  kMoveHome,
  kMoveEnd,
  kMoveWordLeft,
  kMoveWordRight,
  kMoveLineDown,
  kMoveLineUp,
  kMovePageDown,
  kMovePageUp,
  kMoveTextEnd,
  kMoveTextStart,
  kMovePageBottom,
  kMovePageTop,
  kDelete,           // the selection, or the character at the cursor
  kCopyWithCtrl,     // Ctrl+Insert: copies while Ctrl is held
  kPasteWithShift,   // Shift+Insert: pastes while Shift is held
  kDeleteSelection,  // Shift+Delete
  kBackspace,
  kCut,
  kCopy,
  kPaste,
  kFindAndReplace,
  kFindNext,
  kFindWordAtCursor,
  kCompile,
  kToggleLayout,
  kQuit,
  kSaveAs,
  kFileMenu,
  kToolsMenu,
  kHelpMenu,
  kHelp,
  kNothing,
  kType,
};

// Whether the key needs the cursor line written into the text before it
// runs. Only keys that work on the line as it is being edited do without.
enum class Commit : std::uint8_t { kNever, kAlways, kWithSelection };

struct KeyBinding {
  std::uint8_t character = 0;  // 0 for an extended key
  std::uint8_t scan = 0;       // the extended key's scan code
  KeyCommand command = KeyCommand::kNothing;
  Commit commit = Commit::kAlways;
  bool selects = false;         // with Shift held it extends the selection
  bool keepsSelection = false;  // the selection stays as it is (copy)
};

std::span<const KeyBinding> keyMap();
// The binding of a key, with the defaults for the keys the map does not name.
const KeyBinding& bindingFor(std::uint8_t character, std::uint8_t scan);
