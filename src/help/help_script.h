// The help script's interpreter: runs a loaded topic from a position until
// it ends.
//
// Commands (x, y are window-relative unless told; "label" is "jN"):
//   w x1,y1,x2,y2,title     framed window, its inner area the current window
//   p x,y,text■             the text to the next "■", from (x, y), line by line
//   b x,y,text,label        button: Enter jumps, Tab or an extended key goes on
//   r                       reads a key into the choice
//   f key,label,...         jumps at the first key equal to the choice
//   g label                 jumps
//   n x,y,items,texts       pull-down menu at screen column x, row y
//   l var,value             sets a variable (0-3 numbers, 4-5 texts)
//   i x,y,var,min,max       edits a variable in a 5-character field
//   v x,y,var               shows a variable
//   a x,y,text              label chooser for text variable 0 or 1
// Statements "jN" (labels), "'" and "`" are passed over, unknown letters
// ignored. Esc in a command that reads keys ends the script, and so does an
// empty statement or the end of the topic.
//
// A malformed statement is a file error, which ends the script: a print
// without two commas, without its "■" or with a line over 249 characters, a
// variable out of range, a window whose frame would leave the screen above
// the status line, a label chooser that does not fit the screen, and a
// script that runs on without ever waiting for a key (a loop of jumps),
// which Esc could otherwise not end.
//
// The interpreter leaves the screen as the script drew it; the caller goes
// back to the editor, which draws over it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "help/help_topic.h"
#include "platform/short_str.h"
#include "ui/ui_context.h"

// The script's variables, set up when a topic is loaded.
struct HelpState {
  static constexpr std::size_t kTextLength = 40;
  std::array<std::uint16_t, 4> helpNumbers{};  // variables 0 to 3
  std::array<ShortStr, 2> helpTexts;           // variables 4 and 5
  std::uint8_t helpChoice = 0;                 // the last key or menu result
  HelpLabels helpLabels;
  // 0 when the help was started from the menu; after F1 the offset of the
  // mark of the word found plus 2, by which the print command puts the
  // cursor on the word.
  std::uint16_t helpMarker = 0;
  std::uint8_t menuSelection = 0;  // the item the script's menus open on
};

// What the script asks of the rest of the program.
class HelpServices {
 public:
  virtual ~HelpServices() = default;
  // The value of a constant operand as the compiler reads it (names from the
  // last compile), when it is a byte or a word.
  virtual std::optional<std::uint16_t> evaluate(std::string_view text) = 0;
  // The label chooser over the names of the last compile's labels, its list
  // at screen column `column`, row `row`: the key that ended it (Enter, Tab,
  // Shift+Tab or Esc), the chosen name in `name`; nothing when the chooser
  // does not fit the screen there.
  virtual std::optional<std::uint8_t> chooseLabel(int column, int row, ShortStr& name) = 0;
};

// "chybný soubor TOVAK.HLP: " and the first 40 characters of `detail` on
// the status line.
void showHelpFileError(UiContext& ui, std::string_view detail);

// Runs the script from `position` until it ends. After a file error, the
// statement's text after its letter, for showHelpFileError.
std::optional<ShortStr> runHelpScript(UiContext& ui, std::string_view topic, HelpState& state, HelpServices& services,
                                      std::uint16_t position);
