// The help swap: the editor's text set aside while the help viewer uses the
// text buffer for a help topic.
//
// Swapping out writes the text to tovak__.tmp in the current directory (as
// a text file, the way a save writes it: should the program be killed while
// help is shown, the text is there) and keeps the buffer and the view as they
// stand; the view's helpActive flag then stops the editor drawing its rows.
// Swapping in puts buffer and view back exactly as they were (the modified
// flag, a text that a file could not hold, such as control codes or an empty
// last line, the cursor and the scroll) and removes the file, so the file
// never outlives one stay in the help. Only the status-message flag is left
// as the help set it, so that a message of the help stays on the status line.
//
// The Editor owns one HelpSwap beside its buffer and view.
#pragma once

#include <memory>
#include <string_view>

#include "editor/editor_view.h"
#include "editor/text_buffer.h"
#include "platform/files.h"
#include "ui/ui_context.h"

inline constexpr std::string_view kHelpSwapFileName = "tovak__.tmp";

class HelpSwap {
 public:
  bool active() const { return saved_ != nullptr; }

  // Unless the text is swapped out already: writes it to the swap file and
  // keeps it. When the file cannot be written nothing changes, the reason is
  // on the status line and the result is false: the help must not open.
  bool swapOutForHelp(TextBuffer& buffer, EditorView& view, Files& files, UiContext& ui);
  // If the text is swapped out: buffer and view as they were, the swap file
  // removed.
  void swapInAfterHelp(TextBuffer& buffer, EditorView& view, Files& files);

 private:
  std::unique_ptr<TextBuffer> saved_;
  EditorView savedView_;
};
