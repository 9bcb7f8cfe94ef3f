/*
 * Checks the table of key bindings against its lookup. One test walks the table for duplicate or
 * mixed keys, one compares the selecting bindings with a separate list of movements in both
 * directions, and one looks up keys the table lacks to see which default binding they get.
 */
#include "editor/key_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "platform/key_codes.h"

namespace {

// The cursor movements: with Shift held each of them extends the selection.
constexpr std::uint8_t kMovements[] = {
    scan::kLeft, scan::kRight, scan::kHome, scan::kEnd,      scan::kCtrlLeft, scan::kCtrlRight, scan::kUp,
    scan::kDown, scan::kPgUp,  scan::kPgDn, scan::kCtrlHome, scan::kCtrlEnd,  scan::kCtrlPgUp,  scan::kCtrlPgDn};

bool isMovement(const KeyBinding& binding) {
  // Extended keys carry character 0; without that test a typed character could pass for a
  // movement.
  return binding.character == 0 && std::ranges::find(kMovements, binding.scan) != std::end(kMovements);
}

TEST(KeyMapTest, EveryKeyIsBoundOnceAndFindsItsOwnBinding) {
  std::set<std::pair<std::uint8_t, std::uint8_t>> keys;
  for (const KeyBinding& binding : keyMap()) {
    SCOPED_TRACE(testing::Message() << "key " << int(binding.character) << "/" << int(binding.scan));
    EXPECT_TRUE(keys.insert({binding.character, binding.scan}).second) << "bound twice";
    EXPECT_TRUE(binding.character == 0 || binding.scan == 0) << "a character with a scan code";
    // Comparing addresses proves the lookup returns this very entry, not an equal one or a
    // default.
    EXPECT_EQ(&bindingFor(binding.character, binding.scan), &binding);
  }
}

TEST(KeyMapTest, EveryShiftMovementSelectsAndNothingElseDoes) {
  for (const std::uint8_t movement : kMovements) {
    SCOPED_TRACE(testing::Message() << "scan " << int(movement));
    const KeyBinding& binding = bindingFor(0, movement);
    EXPECT_NE(binding.command, KeyCommand::kNothing);
    EXPECT_TRUE(binding.selects);
    EXPECT_FALSE(binding.keepsSelection);
  }
  // The reverse direction: a selecting binding that is missing from the movement list fails here.
  for (const KeyBinding& binding : keyMap()) {
    if (!isMovement(binding)) {
      EXPECT_FALSE(binding.selects) << int(binding.character) << "/" << int(binding.scan);
    }
  }
}

TEST(KeyMapTest, KeysOutsideTheMapAreTypedOrDoNothingInTheText) {
  const KeyBinding& typed = bindingFor('A', 0);
  EXPECT_EQ(typed.command, KeyCommand::kType);
  EXPECT_EQ(typed.commit, Commit::kNever);
  // Character 0 leaves nothing to type, so the default differs from that for 'A': no command, and
  // the commit is always instead of never.
  const KeyBinding& unbound = bindingFor(0, scan::kShiftTab);
  EXPECT_EQ(unbound.command, KeyCommand::kNothing);
  EXPECT_EQ(unbound.commit, Commit::kAlways);
  EXPECT_FALSE(unbound.selects);
}

}  // namespace
