// Display: draws the text lines in screen rows 2 to 24.
//
// Each row shows one line with its TABs expanded, scrolled left by the view's
// horizontal scroll (with a red "<" in column 1 while scrolled and a red ">"
// in column 80 when the line goes on past the screen), the selection on brown
// while it is being made, comments in yellow from the character after an
// apostrophe or backquote outside double quotes, and the language's keywords
// in blue capitals. The buffer keeps the text as typed; only the screen shows
// keywords upper-cased.
//
// The Display is owned by the Editor. It keeps the keyword names of the
// instruction table grouped by their first letter; the table and the toolkit
// must outlive it. Drawing keeps no state between calls and leaves the full
// screen as the current window.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "compiler/names/instruction_table.h"
#include "editor/editor_view.h"
#include "editor/text_buffer.h"
#include "ui/ui_context.h"

class Display {
 public:
  Display(UiContext& ui, const InstructionTable& table);

  // All 23 text rows from the view's topOffset, then redrawAll is cleared.
  // Nothing is drawn while the help viewer holds the buffer.
  void drawText(const TextBuffer& buffer, EditorView& view) const;

  // One line (as readLine gives it, or the cursor line being edited) that
  // starts at buffer offset `lineOffset`, in screen row `row`.
  void drawLine(const TextBuffer& buffer, const EditorView& view, std::string_view line, std::uint16_t lineOffset,
                int row) const;

 private:
  void drawSegment(std::string_view text, int firstColumn, int commentColumn, bool colourKeywords) const;
  void drawKeywords(std::string_view text) const;
  // The length of the keyword that starts at `at` of `upper`, 0 for none.
  std::size_t keywordAt(std::string_view upper, std::size_t at, std::string_view& name) const;

  UiContext& ui_;
  // The names of each initial letter A to Z in the table's order.
  std::array<std::vector<std::string_view>, 26> keywordsByLetter_;
};
