/*
 * Carries out the editor's link commands over one shared connection. Each command opens the line,
 * runs its exchange and releases the line on success and failure alike, then returns the Resume
 * for the editor. download() sends the linked code of the last compile and goes on into step()
 * while it still holds the line; both work on the same state_.moduleValues.
 */
#include "app/module_commands.h"

#include "app/compiled_program.h"
#include "link/data_reception.h"
#include "link/key_read.h"
#include "link/layout_dialog.h"
#include "link/screen_progress.h"
#include "link/stepping.h"
#include "link/value_reception.h"
#include "link/watch_window.h"
#include "platform/cp852.h"
#include "platform/key_codes.h"
#include "platform/text.h"
#include "ui/windows.h"

namespace {

// The stepping mode's view of the editor.
class EditorSteppingView final : public SteppingView {
 public:
  explicit EditorSteppingView(Editor& editor) : editor_(editor) {}
  void drawText() override { editor_.drawText(); }
  void showLine(std::uint16_t line) override { editor_.showLine(line); }

 private:
  Editor& editor_;
};

}  // namespace

// The connection's stop signal is any waiting key. The callback only looks for it, so download()
// can still read the key afterwards.
ModuleCommands::ModuleCommands(UiContext& ui, Editor& editor, Files& files, Clock& clock, Config& config,
                               RecentFiles& recent, const LinkOptions& options)
    : ui_(ui),
      editor_(editor),
      files_(files),
      clock_(clock),
      config_(config),
      recent_(recent),
      connection_(config, options, clock, [&ui] { return ui.console.keyPressed(); }) {}

bool ModuleCommands::openLine() {
  std::string error;
  if (connection_.openLine(error)) return true;
  fullScreenWindow(ui_);
  showErrorLine(ui_, cp852::fromUtf8(error));
  // Released here although opening failed, so callers can return at once when this gives false.
  connection_.link().releaseLine();
  return false;
}

Resume ModuleCommands::download() {
  fullScreenWindow(ui_);
  // With port 1 the prompt begins "Na COM1". It is shown before the line is opened.
  showStatusLine(ui_, ShortStr("Na COM") + wordToText(config_.comPort).view() + " připoj modul a resetuj ho"_cp852);
  if (!openLine()) return Resume::kReturnToEditor;
  ReadResult opened;
  std::unique_ptr<FileReader> code = files_.open(WorkFiles::kLinkedName, opened);
  if (!code) {
    showErrorLine(ui_, cp852::fromUtf8(opened.error));
    connection_.link().releaseLine();
    return Resume::kReturnToEditor;
  }
  parkCursor(ui_);
  ScreenProgress progress(ui_);
  const CompiledProgram& compiled = editor_.lastCompile();
  const DownloadResult result =
      downloadProgram(connection_.link(), state_.moduleValues, downloadPlanOf(compiled), *code, clock_, progress);
  // The code file serves only the transfer and is closed before the stepping begins.
  code.reset();
  fullScreenWindow(ui_);
  // Esc while a block goes out gives the download up, but not the stepping.
  Console& console = ui_.console;
  // The key is looked for before it is read, so the read does not wait for one when none is there.
  // Another key stops the block too, but then the message is shown and no stepping follows.
  const bool givenUp =
      result.failure == BlockFailure::kByUser && console.keyPressed() && readWholeKey(console).code == key::kEsc;
  if (!result.sent() && !givenUp) {
    showErrorLine(ui_, result.message);
  } else if (hasStepping(compiled)) {
    step();
  }
  // Released only after step(), which talks to the module over the same line.
  connection_.link().releaseLine();
  return Resume::kReturnToEditor;
}

void ModuleCommands::step() {
  const CompiledProgram& compiled = editor_.lastCompile();
  WatchWindow watch(ui_, watchNamesOf(compiled), config_.stepTypes);
  EditorSteppingView view(editor_);
  runStepping(ui_, connection_.link(), state_.moduleValues, steppingPointsOf(compiled), watch, view);
}

Resume ModuleCommands::receiveDataCommand() {
  // The received file will take the place of the text in the editor, so the question comes before
  // anything else.
  if (editor_.confirmDiscard() == key::kEsc) return Resume::kRedrawPoint;
  editor_.drawText();
  // The dialog edits the settings from which the request below is built, so it has to come first.
  if (!editDataLayout(ui_, config_)) return Resume::kReturnToEditor;
  openFramedWindow(ui_, 31, 11, 49, 11, "");
  ui_.screen().write("   OČEKÁVÁM DATA"_cp852);
  fullScreenWindow(ui_);
  // Puts the waiting box on the screen before the exchange starts.
  ui_.console.present();
  if (!openLine()) return Resume::kReturnToEditor;
  ScreenProgress progress(ui_);
  const DataRequest request{{config_.itemBytes, config_.itemsFirstRow, config_.itemsOtherRows}, config_.requestField};
  const DataReceived received = receiveData(connection_.link(), files_, request, progress);
  connection_.link().releaseLine();
  fullScreenWindow(ui_);
  if (!received.received()) {
    // A reception can end without a message, and then no error line is drawn.
    if (!received.message.empty()) showErrorLine(ui_, received.message);
    return Resume::kReturnToEditor;
  }
  CursorPlace cursor = editor_.cursor();
  // Makes the received file the current one in the recent list, which is where kLoadingPoint takes
  // the file to load from.
  selectFile(recent_, received.name, false, cursor);
  return Resume::kLoadingPoint;
}

Resume ModuleCommands::receiveValueCommand() {
  editor_.drawText();
  if (!openLine()) return Resume::kReturnToEditor;
  receiveValue(ui_, connection_.link(), state_, valueCode_, clock_);
  connection_.link().releaseLine();
  return Resume::kReturnToEditor;
}
