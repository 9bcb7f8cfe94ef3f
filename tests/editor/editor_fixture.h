// An Editor over fakes: a scripted console, files in memory, a still clock
// and fresh settings. A test seeds a file, queues keys, and plays them; the
// loop ends either with a request or when the script runs dry.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "compiler/names/instruction_table.h"
#include "config/config.h"
#include "editor/editor.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/fake_console.h"
#include "platform/testing/memory_files.h"
#include "ui/ui_context.h"

class EditorFixture {
 public:
  EditorFixture() {
    // Keys pass untranslated unless a test asks for the Czech layout.
    config.czechInput = false;
  }

  // Makes `name` the current file with `text` (lines separated by "\r\n") on
  // disk and the cursor where the recent list says.
  void openFile(std::string_view name, std::string_view text, CursorPlace cursor = {}) {
    files.files[std::string(name)] = std::string(text);
    ShortStr padded(name);
    padded.resize(12, ' ');
    recent.current() = {padded, cursor};
  }

  // Runs the loop over the queued keys: the request it returned, or nothing
  // when it was waiting for a key at the end of the script. A run that ends
  // with the script leaves typing in the cursor line uncommitted, and the
  // next run starts at the redraw point, which drops it: type in one run.
  std::optional<EditorRequest> play() {
    try {
      return editor->run();
    } catch (const FakeConsole::ScriptExhausted&) {
      return std::nullopt;
    }
  }

  const EditorView& view() const { return editor->view(); }
  TextBuffer& buffer() { return editor->buffer(); }
  std::string row(int r, int column = 1, int count = 80) { return console.screen().text(r, column, count); }
  // The cursor on the screen, 1-based.
  int screenColumn() { return console.screen().cursorColumn(); }
  int screenRow() { return console.screen().cursorRow(); }

  FakeClock clock;
  FakeConsole console{&clock};
  MemoryFiles files;
  Config config;
  RecentFiles recent;
  InstructionTable table;
  // The toolkit shows the editor's status line, so it is built after it.
  std::unique_ptr<Editor> editor = std::make_unique<Editor>(console, ui, files, clock, config, recent, table);
  UiContext ui{console, config.czechInput, editor->statusLine()};
};

// Numbered lines "L0" to "L<count - 1>", each `width` characters wide.
inline std::string numberedLines(int count, std::size_t width = 2) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    std::string line = "L" + std::to_string(i);
    line.resize(std::max(width, line.size()), 'x');
    text += line + "\r\n";
  }
  return text;
}
