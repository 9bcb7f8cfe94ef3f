// EditorStatusLine: the toolkit's status line over the editor's text and
// view: the text's tab width, the cursor line, and the view's flag that a
// message stands on row 25. Both must outlive it.
#pragma once

#include <cstdint>

#include "editor/editor_view.h"
#include "editor/text_buffer.h"
#include "ui/status_line.h"

class EditorStatusLine final : public StatusLine {
 public:
  EditorStatusLine(const TextBuffer& buffer, EditorView& view) : buffer_(buffer), view_(view) {}

  std::uint8_t tabWidth() const override { return buffer_.tabWidth(); }
  std::uint16_t cursorLine() const override { return view_.cursorLine; }
  void messageShown() override { view_.statusMsgShown = true; }

 private:
  const TextBuffer& buffer_;
  EditorView& view_;
};
