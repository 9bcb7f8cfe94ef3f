/*
 * Turns a key into its binding by a linear search of one constant table, with two fallback
 * bindings for keys that have no row. The small helpers fill in the fields a group of rows shares;
 * rows with another combination are written out in braces. The references bindingFor returns point
 * at these constants, so they stay valid for the whole run.
 */
#include "editor/key_map.h"

#include <algorithm>

#include "platform/key_codes.h"
#include "ui/keyboard.h"

namespace {

using enum KeyCommand;

// The horizontal moves work on the cursor line as it is being edited; the
// vertical ones need it in the text.
constexpr KeyBinding horizontal(std::uint8_t scan, KeyCommand command) {
  return {0, scan, command, Commit::kNever, true};
}
constexpr KeyBinding vertical(std::uint8_t scan, KeyCommand command) {
  return {0, scan, command, Commit::kAlways, true};
}
// Leaves commit at the struct's default, kAlways, and selects at false.
constexpr KeyBinding extended(std::uint8_t scan, KeyCommand command) { return {0, scan, command}; }
constexpr KeyBinding character(std::uint8_t code, KeyCommand command, Commit commit) {
  return {code, 0, command, commit};
}

// The first matching row wins, so a second row for the same key would have no effect.
constexpr KeyBinding kKeyMap[] = {
    horizontal(scan::kLeft, kMoveLeft),
    horizontal(scan::kRight, kMoveRight),
    horizontal(scan::kHome, kMoveHome),
    horizontal(scan::kEnd, kMoveEnd),
    horizontal(scan::kCtrlLeft, kMoveWordLeft),
    horizontal(scan::kCtrlRight, kMoveWordRight),
    vertical(scan::kDown, kMoveLineDown),
    vertical(scan::kUp, kMoveLineUp),
    vertical(scan::kPgDn, kMovePageDown),
    vertical(scan::kPgUp, kMovePageUp),
    vertical(scan::kCtrlEnd, kMoveTextEnd),
    vertical(scan::kCtrlHome, kMoveTextStart),
    vertical(scan::kCtrlPgDn, kMovePageBottom),
    vertical(scan::kCtrlPgUp, kMovePageTop),
    // Delete works in the line unless there is a selection to delete.
    {0, scan::kDelete, kDelete, Commit::kWithSelection},
    {0, scan::kCtrlInsert, kCopyWithCtrl, Commit::kAlways, false, true},
    extended(scan::kShiftInsert, kPasteWithShift),
    extended(scan::kShiftDelete, kDeleteSelection),
    extended(scan::kAltF4, kQuit),
    extended(scan::kF2, kSaveAs),
    extended(scan::kAltS, kFileMenu),
    extended(scan::kF10, kFileMenu),
    extended(scan::kAltA, kToolsMenu),
    extended(scan::kAltN, kHelpMenu),
    extended(scan::kF1, kHelp),
    extended(scan::kAltR, kCompile),
    extended(scan::kF9, kCompile),
    extended(scan::kAltC, kToggleLayout),
    extended(scan::kF3, kFindNext),
    extended(scan::kF8, kFindNext),
    extended(scan::kF7, kFindWordAtCursor),
    character(kLayoutToggleKey, kToggleLayout, Commit::kAlways),
    character(key::kEsc, kNothing, Commit::kNever),
    character(key::kBackspace, kBackspace, Commit::kNever),
    character(key::kCtrlX, kCut, Commit::kAlways),
    {key::kCtrlC, 0, kCopy, Commit::kAlways, false, true},
    character(key::kCtrlV, kPaste, Commit::kAlways),
    character(key::kCtrlF, kFindAndReplace, Commit::kAlways),
};

constexpr KeyBinding kUnboundExtended{0, 0, kNothing, Commit::kAlways};
// The character field stays 0 here, so the code to type has to come from the key that was read,
// not from the binding.
constexpr KeyBinding kTyped{0, 0, kType, Commit::kNever};

}  // namespace

std::span<const KeyBinding> keyMap() { return kKeyMap; }

const KeyBinding& bindingFor(std::uint8_t character, std::uint8_t scan) {
  const KeyBinding* found = std::find_if(std::begin(kKeyMap), std::end(kKeyMap), [&](const KeyBinding& binding) {
    // A non-zero character is matched on its code alone and its scan is ignored; the scan decides
    // only when the character is 0. So 0 with scan::kF9 finds kCompile, while key::kEsc finds its
    // row whatever scan comes with it.
    return binding.character == character && (character != 0 || binding.scan == scan);
  });
  if (found != std::end(kKeyMap)) return *found;
  return character == 0 ? kUnboundExtended : kTyped;
}
