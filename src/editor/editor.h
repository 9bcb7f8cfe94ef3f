// Editor: the program's main loop over the text buffer.
//
// Each turn the loop writes back a pending change of the cursor line, keeps
// the cursor, the visible lines and the horizontal scroll consistent, redraws
// what changed, shows the status-line hints and waits for a key, watching the
// shift keys while it waits (Alt pressed and released alone opens the File
// menu; Alt with the left Shift switches the keyboard layout). The key moves
// the cursor, extends the selection, edits, searches or compiles. While the
// cursor line holds a change that the full text cannot take, the cursor stays
// in that line and only the keys that edit it or move within it are carried
// out; every other key waits, with the buffer-full message standing on the
// status line, until the line has been made short enough. Whatever the
// application does itself (quit, menus, help, Save as, the download) comes
// back from run() as a request; the application calls run() again when it is
// done, and the loop goes on at the point enterAt() chose (the redraw point
// unless told otherwise), or first carries out the command of a menu item
// that enterWith() named, as that command's key would.
//
// The Editor owns the text buffer, the view and the display; the console, the
// toolkit, the files, the clock, the settings, the recent files and the
// instruction table are the application's and must outlive it. The toolkit
// shows the editor's status line (statusLine()), which the application hands
// it; the constructor only keeps a reference to the toolkit, so the toolkit
// may be built after the editor.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "compiler/names/instruction_table.h"
#include "config/config.h"
#include "editor/compile_command.h"
#include "editor/display.h"
#include "editor/editor_status_line.h"
#include "editor/editor_view.h"
#include "editor/file_commands.h"
#include "editor/help_swap.h"
#include "editor/key_map.h"
#include "editor/search.h"
#include "editor/text_buffer.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "ui/ui_context.h"

// What the user asked of the application.
enum class EditorRequest : std::uint8_t {
  kQuit,       // Alt+F4
  kFileMenu,   // Alt alone, Alt+S, F10
  kToolsMenu,  // Alt+A
  kHelpMenu,   // Alt+N
  kHelp,       // F1: help for wordAtCursor()
  kSaveAs,     // F2
  kDownload,   // a compile succeeded with blocks to send; lastCompile() holds them
};

// What the menus have the editor carry out as its own keys do.
enum class EditorCommand : std::uint8_t {
  kSave,            // save under the current name (Save as for a text without one)
  kFindAndReplace,  // Ctrl+F
  kCompile,         // F9
  kToggleLayout,    // Alt+C
};

class Editor {
 public:
  Editor(Console& console, UiContext& ui, Files& files, Clock& clock, Config& config, RecentFiles& recent,
         const InstructionTable& table);
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  // Runs the loop until the user asks for something the application does.
  // The cursor line is written back before it returns.
  EditorRequest run();
  // Chooses where the next run() begins; run() itself continues at the
  // redraw point afterwards.
  void enterAt(Resume entry) { nextEntry_ = entry; }
  // The next run() begins by carrying out `command` as its key does, with
  // the text rows drawn anew afterwards, and goes on where that leads.
  void enterWith(EditorCommand command) { nextCommand_ = command; }
  // The 23 text rows as they stand, drawn over what a menu left there.
  void drawText();

  // The unsaved-changes prompt: Esc (27) when the caller must stop. A text
  // without a name is saved through Save as.
  std::uint8_t confirmDiscard();
  // The commands of the File menu (see file_commands.h); the next run()
  // begins at the redraw point unless the command says otherwise.
  AfterFileCommand openFile();
  bool saveFileAs();
  AfterFileCommand openRecentFile(int entry);
  AfterFileCommand showListing();
  // The cursor as tovak.ini keeps it.
  CursorPlace cursor() const { return {view_.cursorColumn, view_.cursorLine, view_.topLine}; }
  // The word at the cursor, for F1.
  ShortStr wordAtCursor() const;
  // The last compile's results (block table, stepping request ...).
  const CompiledProgram& lastCompile() const { return compile_.program(); }

  // For the tools that stand over the text: the text area showing line
  // `line` (from 0; the last line for one past it) highlighted as the search
  // shows a found text, the cursor at its start. The next run() draws
  // everything again.
  void showLine(std::uint16_t line);

  // The help viewer takes the text buffer for its topic: the text waits in
  // the swap file (false, with the reason on the status line, when it cannot
  // be written) until the way back into the editor, or swapInAfterHelp,
  // puts it back as it was.
  bool swapOutForHelp() { return helpSwap_.swapOutForHelp(*buffer_, view_, files_, ui_); }
  void swapInAfterHelp() { helpSwap_.swapInAfterHelp(*buffer_, view_, files_); }

  // What the toolkit's status line shows of this editor.
  StatusLine& statusLine() { return statusLine_; }
  TextBuffer& buffer() { return *buffer_; }
  EditorView& view() { return view_; }

 private:
  struct [[nodiscard]] KeyResult {
    Resume next = Resume::kTurn;
    bool hasRequest = false;
    EditorRequest request = EditorRequest::kQuit;
  };

  void loadingPoint();
  void redrawPoint();
  void returnPath();
  void turn();
  void turnFromContinuePoint();
  // Waits for a key and carries it out.
  KeyResult nextKey();
  // Carries out the command of a key; `code` is the typed character.
  KeyResult perform(KeyCommand command, std::uint8_t code, std::uint8_t shiftFlags);
  KeyResult afterHorizontalKey();
  KeyResult afterVerticalKey();
  KeyResult toggleLayout();
  KeyResult compile();
  KeyResult carryOut(EditorCommand command);
  static KeyResult request(EditorRequest what);

  // With the full screen as the window, writes back the cursor line; a text
  // that would outgrow the buffer keeps the change in the line and says so
  // on the status line (false).
  bool writeBackCursorLine();
  EditTarget target() { return {*buffer_, view_, ui_, files_}; }
  // The buffer offset the cursor stands at. A change of the cursor line that
  // the full text could not take yet is not part of the text: an offset
  // behind it is kept to the committed line.
  std::uint16_t cursorOffset() const;
  // The file name in row 1, columns 66 to 77.
  void drawFileName();

  Console& console_;
  UiContext& ui_;
  Files& files_;
  Config& config_;
  RecentFiles& recent_;
  std::unique_ptr<TextBuffer> buffer_;
  EditorView view_;
  EditorStatusLine statusLine_{*buffer_, view_};
  Display display_;
  Search search_;
  CompileCommand compile_;
  SaveAs saveAs_;
  FileOnDisk fileOnDisk_;  // what the text lacks of the current file
  HelpSwap helpSwap_;
  Resume nextEntry_ = Resume::kLoadingPoint;
  std::optional<EditorCommand> nextCommand_;
  // Where the cursor stood when the key being carried out was read.
  LineColumn cursorAtKey_;
};
