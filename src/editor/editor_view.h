// EditorView: where the editor's cursor, visible lines and selection stand,
// and what the editing operations share with the main loop.
//
// The Editor owns one EditorView beside its TextBuffer for the whole run and
// passes both by reference to the display and to the editing, search and file
// operations; none of them keeps a reference past its call. Lines and columns
// count from 0; every number is 16-bit unsigned and wraps, so a move above
// line 0 wraps around and the next turn clamps it. The cursor column counts
// characters of `editLine` (the cursor stands before character
// cursorColumn + 1); screen columns come from the tab expansion.
//
// An operation tells the loop where to go on by returning a Resume value; it
// never redraws the cursor line itself, the loop does that on its way.
#pragma once

#include <cstdint>
#include <string_view>

// The clipboard of copy, cut and paste, in the current directory; removed at
// exit.
inline constexpr std::string_view kClipboardFileName = "tovak.tmp";

// Rows 2 to 24 of the screen show the text.
inline constexpr int kFirstTextRow = 2;
inline constexpr std::uint16_t kTextRows = 23;

struct EditorView {
  std::uint16_t cursorLine = 0;
  std::uint16_t cursorColumn = 0;
  std::uint16_t topLine = 0;             // the line shown in row 2
  std::uint16_t topOffset = 0;           // buffer offset of topLine
  std::uint16_t drawnTopLine = 1;        // topLine that topOffset belongs to; differ to recompute
  std::uint16_t lastCursorLine = 0;      // cursorLine of the previous turn
  std::uint16_t horizontalScroll = 0;    // screen columns off to the left, a multiple of 10
  std::uint16_t cursorScreenColumn = 0;  // before scrolling
  std::uint16_t preferredColumn = 0;     // the screen column vertical moves try to keep
  // The last key set the column (a horizontal move or an edit), so the
  // preferred column follows the cursor.
  bool columnSet = false;
  bool redrawAll = true;  // all 23 text rows must be drawn

  // Selection: the bytes selectionStart .. selectionEnd - 1; selectionEnd 0
  // means none. It lives while Shift+movement keys come, and for one key after.
  bool selecting = false;
  std::uint16_t selectionAnchor = 0;
  std::uint16_t selectionAnchorLine = 0;  // the cursor where the anchor was set
  std::uint16_t selectionAnchorColumn = 0;
  std::uint16_t selectionStart = 0;
  std::uint16_t selectionEnd = 0;
  std::uint16_t selectionStartLine = 0;    // where the cursor goes when the
  std::uint16_t selectionStartColumn = 0;  // selection is deleted

  bool statusMsgShown = false;     // a message stands on row 25 until the next key
  std::uint8_t menuSelection = 0;  // the item a pull-down menu opens on
  bool helpActive = false;         // the help viewer holds the buffer: no text drawing

  bool hasSelection() const { return selectionEnd != 0 && selectionStart < selectionEnd; }
  void dropSelection() { selectionEnd = 0; }
};

// Where the main loop goes on: after an operation, and where the application
// has the next run() begin. Each value runs the phases phasesOf() gives it.
enum class Resume : std::uint8_t {
  // Only the cursor line changed (typing, a character deleted in the line):
  // the cursor column is limited, the line redrawn, the cursor placed.
  kContinuePoint,
  // The cursor may stand on another line or the text changed elsewhere: a new
  // turn that commits the cursor line and reads it again.
  kTurn,
  // A new turn that first throws away whatever is in editLine (copy, paste,
  // and whatever used editLine as scratch). The cursor line must have been
  // committed before.
  kTurnStart,
  // After a dialog: the whole screen is drawn again (file name, all rows).
  kRedrawPoint,
  // After a tool action (search, result window, a menu's tool): waits until
  // Alt is released, takes back a text the help set aside, throws one waiting
  // key away, then the redraw point with the column taken as set.
  kReturnToEditor,
  // The current file of the recent list is loaded (at start, after a file
  // was selected), then the redraw point.
  kLoadingPoint,
};

// The phases of the main loop's turn that a Resume runs, in this order; the
// continue point ends every one.
struct ResumePhases {
  bool load = false;
  bool returnPath = false;
  bool redraw = false;
  bool dropEditLine = false;  // whatever a dialog left in editLine
  bool turn = false;          // commit the cursor line, keep the cursor in the text, read the line
};

constexpr ResumePhases phasesOf(Resume resume) {
  switch (resume) {
    case Resume::kContinuePoint:
      return {};
    case Resume::kTurn:
      return {.turn = true};
    case Resume::kTurnStart:
      return {.dropEditLine = true, .turn = true};
    case Resume::kRedrawPoint:
      return {.redraw = true, .dropEditLine = true, .turn = true};
    case Resume::kReturnToEditor:
      return {.returnPath = true, .redraw = true, .dropEditLine = true, .turn = true};
    case Resume::kLoadingPoint:
      return {.load = true, .redraw = true, .dropEditLine = true, .turn = true};
  }
  return {.turn = true};
}
