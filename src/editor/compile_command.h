// The editor's compile command (F9, Alt+R): save, compile with the progress
// box, and show the error or the result window.
//
// The caller's save step first writes the text to its file where it should
// (its failure does not stop the compile, which always reads the buffer).
// An unchanged text that was compiled before goes straight to the result
// window. Esc between two lines stops the compile silently; the first error
// puts its message on the status line and the cursor on its line and column;
// a source without code shows the compiler's message, if it has one. After a
// success the result window lists the code blocks, with a SAVECODE dump that
// could not be written reported on the status line; when no block is marked
// for sending the command waits for a key (which the editor's return path
// then throws away), otherwise the download (not the editor's business) takes
// over from the window.
//
// The CompileCommand is owned by the Editor and keeps the context of the
// last compile, whose block table the download reads. It is the compile's
// observer: it shows the progress and reads the keys typed meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "compiler/compile_context.h"
#include "compiler/compile_driver.h"
#include "compiler/names/instruction_table.h"
#include "editor/display.h"
#include "editor/editor_view.h"
#include "editor/text_buffer.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/short_str.h"
#include "ui/shown_progress.h"
#include "ui/ui_context.h"

// The lines of the result window: the title, the column heads and one line
// per used block ("  " start, length, "Ano" or " NE").
std::vector<ShortStr> compileResultLines(const BlockTable& blocks);

class CompileCommand : public CompileObserver {
 public:
  enum class End : std::uint8_t {
    kEditor,       // an error (cursor on it, message shown), Esc, or no code at all
    kResultShown,  // the result window is up and a key is waiting
    kDownload,     // the result window is up and some block is to be sent
  };

  CompileCommand(UiContext& ui, Files& files, Clock& clock, const InstructionTable& table);

  // REQUIRES: the cursor line is committed. `save` is called once, with the
  // full screen as the window and the status line cleared; a message it
  // leaves there stays unless the compile has one of its own. `fileName` is
  // the current file's (trimmed; empty for a text without a name).
  End run(TextBuffer& buffer, std::string_view fileName, EditorView& view, const Display& display,
          const std::function<void()>& save);

  // What the last compile left; an empty program before the first.
  const CompiledProgram& program() const { return program_; }

  void beginProgress(std::string_view title, std::string_view unit, std::uint16_t total, std::uint16_t shown) override;
  void reportProgress(std::uint16_t value) override;
  bool escapePressed() override;

 private:
  // Returns the number of blocks marked for sending.
  int showResultWindow();

  UiContext& ui_;
  ShownProgress progress_;
  std::unique_ptr<CompileContext> context_;
  CompiledProgram program_;
  bool compiledOnce_ = false;
};
