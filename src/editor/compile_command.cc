/*
 * Runs a compile from the editor and turns its outcome into a cursor position, a message or the
 * result window. run saves, compiles if needed and keeps the result in program_, from which
 * showResultWindow draws its list and counts the blocks to send. The compile context is given this
 * object as its observer, which shows progress and reads the keyboard through the remaining
 * methods.
 */
#include "editor/compile_command.h"

#include "compiler/compile_driver.h"
#include "platform/cp852.h"
#include "platform/key_codes.h"
#include "platform/text.h"
#include "ui/progress.h"
#include "ui/text_output.h"
#include "ui/windows.h"

namespace {

constexpr std::string_view kSaveCodeFailed = "SAVECODE NELZE ZAPSAT: "_cp852;

// Pads but never cuts; a 16-bit number has at most five digits, so widths 7 and 8 always leave a
// blank behind it.
ShortStr leftAligned(std::uint16_t number, std::size_t width) {
  ShortStr text = wordToText(number);
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

}  // namespace

std::vector<ShortStr> compileResultLines(const BlockTable& blocks) {
  std::vector<ShortStr> lines = {"     ZKOMPILOVÁNO"_cp852, " ADRESA  BYTŮ  ODESLAT"_cp852};
  for (int k = 1; k <= BlockTable::kMaxBlocks; ++k) {
    const Block& block = blocks.entries[static_cast<std::size_t>(k)];
    if (block.end == 0) break;
    ShortStr line = "  ";
    line += leftAligned(block.start, 7);
    // `end` lies behind the last byte: a block from 256 to 300 is listed with 44 bytes.
    line += leftAligned(static_cast<std::uint16_t>(block.end - block.start), 8);
    line += block.send != 0 ? "Ano" : " NE";
    lines.push_back(line);
  }
  return lines;
}

CompileCommand::CompileCommand(UiContext& ui, Files& files, Clock& clock, const InstructionTable& table)
    : ui_(ui), progress_(ui), context_(std::make_unique<CompileContext>(table, files, clock, *this)) {}

CompileCommand::End CompileCommand::run(TextBuffer& buffer, std::string_view fileName, EditorView& view,
                                        const Display& display, const std::function<void()>& save) {
  fullScreenWindow(ui_);
  showStatusLine(ui_, "");
  save();
  fullScreenWindow(ui_);
  display.drawText(buffer, view);

  if (buffer.needsCompile() || !compiledOnce_) {
    const CompileOutcome outcome = compileProgram(*context_, BufferSource<TextBuffer>(buffer, fileName));
    // Taken over before the outcome is examined, so a failed or stopped compile also replaces the
    // previous program.
    program_ = compiledProgram(*context_);
    fullScreenWindow(ui_);
    switch (outcome.kind) {
      case CompileOutcome::Kind::Failed:
        view.cursorLine = outcome.cursorLine;
        view.cursorColumn = outcome.cursorColumn;
        // The error's column is where the cursor must stand, not the column
        // that vertical moves keep.
        view.columnSet = true;
        showErrorLine(ui_, outcome.message);
        return End::kEditor;
      case CompileOutcome::Kind::NoCode:
        if (!outcome.message.empty()) showErrorLine(ui_, outcome.message);
        return End::kEditor;
      case CompileOutcome::Kind::Stopped:
        return End::kEditor;
      case CompileOutcome::Kind::Success:
        break;
    }
    // Reached only on success; after an error or Esc the buffer is not marked, and compiledOnce_
    // keeps its earlier value.
    buffer.markCompiled();
    compiledOnce_ = true;
    updateProgress(ui_, static_cast<std::uint16_t>(2 * buffer.lineCount() + 2));
    // A dump that could not be written does not undo the compile: the message is shown and the
    // result window still follows.
    if (!outcome.saveCodeError.empty()) {
      fullScreenWindow(ui_);
      showErrorLine(ui_, std::string(kSaveCodeFailed) + cp852::fromUtf8(outcome.saveCodeError));
    }
  }

  // The wait only tests for a key and leaves it unread for the caller.
  if (showResultWindow() > 0) return End::kDownload;
  while (!ui_.console.keyPressed()) ui_.console.waitForInput(-1);
  return End::kResultShown;
}

int CompileCommand::showResultWindow() {
  Screen& screen = ui_.screen();
  screen.setWindow(29, 13, 51, 23);
  screen.setForeground(kBlack);
  screen.setBackground(kCyan);
  screen.clearWindow();
  screen.newLine();
  for (const ShortStr& line : compileResultLines(program_.blocks)) writeTextLine(ui_, line);
  fullScreenWindow(ui_);

  int toSend = 0;
  for (int k = 1; k <= BlockTable::kMaxBlocks; ++k) {
    // Entries count from 1 and the first with a zero end closes the table, as in
    // compileResultLines.
    const Block& block = program_.blocks.entries[static_cast<std::size_t>(k)];
    if (block.end == 0) break;
    if (block.send != 0) ++toSend;
  }
  return toSend;
}

void CompileCommand::beginProgress(std::string_view title, std::string_view unit, std::uint16_t total,
                                   std::uint16_t shown) {
  progress_.open(title, unit, total, shown);
}

void CompileCommand::reportProgress(std::uint16_t value) { progress_.update(value); }

bool CompileCommand::escapePressed() {
  Console& console = ui_.console;
  bool escape = false;
  // Empties the whole queue instead of stopping at Esc, so keys typed during the compile are
  // discarded and an Esc behind others still counts.
  while (console.keyPressed()) {
    const std::uint8_t key = console.readKey();
    if (key == 0) {
      // Left in the queue, it would be read as a key of its own and could pass for Esc.
      console.readKey();  // the scan code of an extended key
    } else if (key == key::kEsc) {
      escape = true;
    }
  }
  return escape;
}
