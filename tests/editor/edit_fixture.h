// A fresh text, view and toolkit over a scripted console and an in-memory
// directory, for the tests of the editing, search and file operations. The
// cursor is placed the way the main loop places it at the start of a turn.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "config/config.h"
#include "editor/editing.h"
#include "editor/editor_status_line.h"
#include "platform/testing/fake_console.h"
#include "platform/testing/memory_files.h"
#include "ui/ui_context.h"

class EditTest : public ::testing::Test {
 protected:
  void setText(std::string_view text) {
    buffer->replaceText(text);
    placeCursor(0, 0);
  }
  std::string text() const { return std::string(buffer->text()); }

  // The cursor line taken out for editing, with the top line kept in view.
  void placeCursor(std::uint16_t line, std::uint16_t column) {
    view.cursorLine = line;
    view.cursorColumn = column;
    if (view.topLine > line) view.topLine = line;
    view.topOffset = buffer->lineOffset(0, view.topLine);
    view.drawnTopLine = view.topLine;
    buffer->takeLine(buffer->lineOffset(0, line));
  }

  // What the next turn does first with the cursor line.
  // A line that does not fit stays pending, as the loop leaves it.
  void commitPending() { (void)buffer->commitLine(buffer->lineStart()); }

  // The bytes from..to - 1 selected, as Shift and the movement keys leave it.
  void select(std::uint16_t from, std::uint16_t to) {
    LineColumn start = buffer->positionToLineColumn(from == 0 ? 0 : static_cast<std::uint16_t>(from - 1));
    if (from == 0) start = {0, 0};
    view.selectionStart = from;
    view.selectionEnd = to;
    view.selectionStartLine = start.line;
    view.selectionStartColumn = start.column;
  }

  std::string statusText() { return console.screen().text(25, 2, 72); }
  // The status line shows `message` (CP852) as an error.
  void expectError(std::string_view message) {
    EXPECT_TRUE(view.statusMsgShown);
    EXPECT_EQ(console.screen().text(25, 2, message.size()), std::string(message));
    EXPECT_EQ(console.screen().cell(2, 25).bg, kRed);
  }

  FakeConsole console;
  MemoryFiles files;
  Config config;
  RecentFiles recent;
  std::unique_ptr<TextBuffer> buffer = std::make_unique<TextBuffer>();
  EditorView view;
  EditorStatusLine status{*buffer, view};
  UiContext ui{console, config.czechInput, status};
  EditTarget target{*buffer, view, ui, files};
};
