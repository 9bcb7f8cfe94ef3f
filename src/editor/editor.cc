/*
 * Runs the editor's main loop on one text buffer and one view. A pass carries out the phases that
 * the last Resume asks for, places and draws the cursor, waits for one key and turns it into the
 * next Resume, or into a request that ends `run` and goes to its caller. Key handlers mostly just
 * move the view or change the text; `turn` then clamps the view and reads the cursor line, and
 * `turnFromContinuePoint` settles the column, the selection and the screen. The cursor line is
 * edited apart from the text, so it has to be committed before other code reads, saves or replaces
 * the text.
 */
#include "editor/editor.h"

#include <algorithm>
#include <utility>

#include "editor/cursor_moves.h"
#include "editor/editing.h"
#include "editor/key_map.h"
#include "platform/file_names.h"
#include "platform/key_codes.h"
#include "ui/frame.h"
#include "ui/keyboard.h"
#include "ui/text_output.h"
#include "ui/windows.h"

namespace {

constexpr std::uint8_t kEitherShift = shift::kRightShift | shift::kLeftShift;
// Beyond this a line number came from a move above line 0 that wrapped.
constexpr std::uint16_t kWrappedLine = 60000;
constexpr int kFileNameColumn = 66;
constexpr std::size_t kFileNameWidth = 12;

}  // namespace

// `search_` keeps working on the buffer and view handed over here, so `buffer_` must be
// constructed before it. Members are constructed in the order of their declaration in the class,
// not of this list. Replacing the object behind `buffer_` later would leave `search_` with a
// dangling reference.
Editor::Editor(Console& console, UiContext& ui, Files& files, Clock& clock, Config& config, RecentFiles& recent,
               const InstructionTable& table)
    : console_(console),
      ui_(ui),
      files_(files),
      config_(config),
      recent_(recent),
      buffer_(std::make_unique<TextBuffer>()),
      display_(ui, table),
      search_(EditTarget{*buffer_, view_, ui, files}, config, display_),
      compile_(ui, files, clock, table) {
  // The callback holds `this`, so the Editor must stay at its address for as long as `saveAs_` may
  // be called.
  saveAs_ = [this] { return saveFileAs(); };
}

EditorRequest Editor::run() {
  // The entry point and the command are used once: exchanging them resets both, so a later call
  // without new ones starts at the redraw point. A command runs before the first pass, and its
  // result replaces the entry point.
  Resume resume = std::exchange(nextEntry_, Resume::kRedrawPoint);
  if (nextCommand_) {
    const KeyResult result = carryOut(*std::exchange(nextCommand_, std::nullopt));
    if (result.hasRequest) return result.request;
    resume = result.next;
  }
  for (;;) {
    // The order is fixed: loading sets the view and text that the later phases show. Only
    // `turnFromContinuePoint` runs on every pass, so a key that stays in its line can skip reading
    // that line again.
    const ResumePhases phases = phasesOf(resume);
    if (phases.load) loadingPoint();
    if (phases.returnPath) returnPath();
    if (phases.redraw) redrawPoint();
    // Whatever a dialog left in editLine must not reach the text; every way
    // here has committed the cursor line.
    if (phases.dropEditLine) buffer_->dropLineChange(buffer_->lineStart());
    if (phases.turn) turn();
    turnFromContinuePoint();

    const KeyResult result = nextKey();
    if (result.hasRequest) return result.request;
    resume = result.next;
  }
}

// Like the other file commands below, this commits the cursor line first, because the file menu
// works on the buffer and does not look for typing still held in `editLine`.
std::uint8_t Editor::confirmDiscard() {
  writeBackCursorLine();
  EditTarget edit = target();
  return file_menu::confirmDiscard(edit, recent_, fileOnDisk_, saveAs_);
}

AfterFileCommand Editor::openFile() {
  writeBackCursorLine();
  EditTarget edit = target();
  return file_menu::openFile(edit, recent_, fileOnDisk_, saveAs_);
}

bool Editor::saveFileAs() {
  writeBackCursorLine();
  EditTarget edit = target();
  return file_menu::saveFileAs(edit, recent_, fileOnDisk_);
}

AfterFileCommand Editor::openRecentFile(int entry) {
  writeBackCursorLine();
  EditTarget edit = target();
  return file_menu::openRecentFile(edit, recent_, fileOnDisk_, saveAs_, entry);
}

AfterFileCommand Editor::showListing() {
  writeBackCursorLine();
  EditTarget edit = target();
  return file_menu::showListing(edit, recent_, fileOnDisk_, saveAs_);
}

void Editor::drawText() { display_.drawText(*buffer_, view_); }

void Editor::showLine(std::uint16_t line) {
  TextBuffer& buffer = *buffer_;
  view_.cursorLine = std::min<std::uint16_t>(line, static_cast<std::uint16_t>(buffer.lineCount() - 1));
  view_.cursorColumn = 0;
  view_.columnSet = true;
  const std::uint16_t start = buffer.lineOffset(0, view_.cursorLine);
  EditTarget edit = target();
  showMatch(edit, display_, start, static_cast<std::uint16_t>(start + buffer.lineLength(start)));
}

ShortStr Editor::wordAtCursor() const {
  return buffer_->wordAt(static_cast<std::uint16_t>(buffer_->lineStart() + view_.cursorColumn));
}

void Editor::loadingPoint() {
  TextBuffer& buffer = *buffer_;
  const RecentFile& current = recent_.current();
  view_.cursorColumn = current.cursor.column;
  view_.cursorLine = current.cursor.line;
  view_.topLine = current.cursor.topLine;
  view_.selecting = false;
  view_.dropSelection();
  // Clearing comes before the name is looked at, so an entry without a name leaves an empty text
  // with no trace of the previous file.
  buffer.clear();
  fileOnDisk_ = {};
  if (std::string_view name = trimFileName(current.name); !name.empty()) {
    EditTarget edit = target();
    loadFile(edit, name, fileOnDisk_);
    buffer.setFileMaskFor(name, config_.tabSettings);
    view_.lastCursorLine = view_.cursorLine;
  } else {
    view_.cursorColumn = 0;
    view_.cursorLine = 0;
    view_.lastCursorLine = 1;
  }
  // One more than `topLine`, for example 13 for 12, so a turn that keeps the restored top line
  // still finds a difference and computes `topOffset` for the new text.
  view_.drawnTopLine = static_cast<std::uint16_t>(view_.topLine + 1);
  // The restored column is the one vertical moves keep from now on.
  view_.columnSet = true;
}

void Editor::redrawPoint() {
  fullScreenWindow(ui_);
  view_.redrawAll = true;
  drawFileName();
}

void Editor::returnPath() {
  waitAltReleased(ui_);
  swapInAfterHelp();
  // Throws away one waiting key. An extended key arrives as 0 and then a second code; if that code
  // were left behind, `nextKey` would take it for a typed character.
  if (console_.keyPressed() && console_.readKey() == 0) console_.readKey();
  view_.redrawAll = true;
  view_.columnSet = true;
}

void Editor::drawFileName() {
  const std::string_view name = trimFileName(recent_.current().name);
  if (name.empty()) return;
  Screen& screen = ui_.screen();
  screen.gotoXY(kFileNameColumn, 1);
  screen.setForeground(kWhite);
  screen.setBackground(kCyan);
  // Padding or cutting to 12 characters always fills columns 66 to 77, so a short name leaves no
  // end of a longer one standing.
  ShortStr shown(name);
  shown.resize(kFileNameWidth, ' ');
  writeText(ui_, shown);
}

// Brings the view and the cursor line back in step with the text after a move or a change. Each
// step needs the one before: the line count for the clamp, the clamped lines for `topOffset`, that
// offset for the cursor line, and the line itself for the column.
void Editor::turn() {
  TextBuffer& buffer = *buffer_;
  EditorView& view = view_;
  // Splitting or joining lines, deleting a block and pasting all set `redrawAll`, so the line
  // count used by the clamp below is brought up to date here.
  if (view.redrawAll) buffer.countLines();
  view.menuSelection = 0;
  // A change the text cannot take yet keeps the cursor in its line, where
  // the user can make it shorter: reading the line again would lose it.
  if (!writeBackCursorLine()) {
    // A move may have crossed into another line, even a horizontal one at the line's end, so line
    // and column go back together to where the key found them. A move inside the line is kept.
    if (view.cursorLine != cursorAtKey_.line) {
      view.cursorLine = cursorAtKey_.line;
      view.cursorColumn = cursorAtKey_.column;
    }
    return;
  }

  if (view.cursorLine > kWrappedLine) {
    view.cursorLine = 0;
  } else if (view.cursorLine >= buffer.lineCount()) {
    view.cursorLine = static_cast<std::uint16_t>(buffer.lineCount() - 1);
  }
  if (view.topLine > view.cursorLine) {
    view.topLine = view.cursorLine;
  } else if (view.cursorLine >= view.topLine + kTextRows) {
    view.topLine = static_cast<std::uint16_t>(view.cursorLine - (kTextRows - 1));
  }
  // `topOffset` is only valid for `drawnTopLine`. Code that changes the text above the top line
  // has to make the two lines differ, as `deleteSelection` does.
  if (view.topLine != view.drawnTopLine) {
    view.topOffset = buffer.lineOffset(0, view.topLine);
    view.drawnTopLine = view.topLine;
    view.redrawAll = true;
  }

  // Counts on from the top line, at most 22 lines, instead of from the start of the text; this
  // relies on `topOffset` being current.
  buffer.takeLine(std::min(buffer.lineOffset(view.topOffset, view.cursorLine - view.topLine), buffer.textLength()));

  // Vertical moves keep the preferred screen column where the line allows.
  if (!view.columnSet && view.cursorLine != view.lastCursorLine) {
    // The preferred column is a screen column, so TABs count at their full width. With 10
    // preferred, a line of 3 plain characters puts the cursor at column 3, and `preferredColumn`
    // stays 10 for the next longer line. The character index counts from 1, the cursor column from
    // 0.
    const std::uint16_t width = buffer.screenColumn(buffer.editLine(), buffer.editLine().size());
    const std::uint16_t wanted = std::min(width, view.preferredColumn);
    view.cursorColumn = static_cast<std::uint16_t>(buffer.charIndexAtColumn(buffer.editLine(), wanted) - 1);
  }
}

void Editor::turnFromContinuePoint() {
  TextBuffer& buffer = *buffer_;
  EditorView& view = view_;
  // Limits the 255 of the End key to the real length, for example 40, before the screen column is
  // worked out from it.
  view.cursorColumn = static_cast<std::uint16_t>(std::min<std::size_t>(view.cursorColumn, buffer.editLine().size()));
  view.cursorScreenColumn = buffer.screenColumn(buffer.editLine(), view.cursorColumn);
  // Only a column set on purpose becomes the preferred one; after a vertical move the flag is off
  // and the old preference survives.
  if (view.columnSet) view.preferredColumn = view.cursorScreenColumn;
  view.columnSet = false;

  scrollToCursor(view);

  // A selection lives while Shift+movement keys come and for one key after.
  if (view.selecting) {
    // The start never lies behind the end: with the anchor at 100, a cursor at 120 selects 100 to
    // 120 and one at 90 selects 90 to 100. The start line and column must follow the start offset,
    // since `deleteSelection` puts the cursor there.
    const std::uint16_t p = cursorOffset();
    if (p > view.selectionAnchor) {
      view.selectionStart = view.selectionAnchor;
      view.selectionEnd = p;
      // The cursor may have passed the anchor going back before it went on.
      view.selectionStartLine = view.selectionAnchorLine;
      view.selectionStartColumn = view.selectionAnchorColumn;
    } else {
      view.selectionStart = p;
      view.selectionEnd = view.selectionAnchor;
      view.selectionStartLine = view.cursorLine;
      view.selectionStartColumn = view.cursorColumn;
    }
    view.redrawAll = true;
  } else if (view.topLine != view.drawnTopLine || view.selectionEnd != 0) {
    view.redrawAll = true;
    view.dropSelection();
  }

  const int cursorRow = kFirstTextRow + (view.cursorLine - view.topLine);
  // `drawText` reads the lines from the buffer, so the cursor line is written back first. It also
  // clears `redrawAll`, which lets the cursor line be drawn once more from `editLine`; while help
  // is active the flag stays set and neither draws.
  if (view.redrawAll) {
    writeBackCursorLine();
    display_.drawText(buffer, view);
  }
  // Typing draws only its line; a change the full text could not take yet
  // is shown where it stands.
  if (!view.redrawAll && !view.helpActive)
    display_.drawLine(buffer, view, buffer.editLine(), buffer.lineStart(), cursorRow);

  fullScreenWindow(ui_);
  // The hints do not hide that the line cannot go into the text yet.
  if (!view.statusMsgShown && !buffer.commitFits(buffer.lineStart())) showErrorLine(ui_, kBufferFullMessage);
  if (!view.statusMsgShown) showStatusLine(ui_, view.selecting ? "2" : "1");
  Screen& screen = ui_.screen();
  // Screen columns count from 1: screen column 90 of the line with a scroll of 20 puts the cursor
  // in column 71.
  screen.gotoXY(view.cursorScreenColumn - view.horizontalScroll + 1, cursorRow);
  screen.setForeground(kBlack);
  view.lastCursorLine = view.cursorLine;
  view.columnSet = false;
}

// Limited by the line as the text holds it, not by `editLine`: with the line at 200, 10 characters
// committed and the cursor at column 12, the result is 210, still inside the line.
std::uint16_t Editor::cursorOffset() const {
  const TextBuffer& buffer = *buffer_;
  return static_cast<std::uint16_t>(buffer.lineStart() +
                                    std::min<std::size_t>(view_.cursorColumn, buffer.bufferLine().size()));
}

bool Editor::writeBackCursorLine() {
  fullScreenWindow(ui_);
  EditTarget edit = target();
  return commitCursorLine(edit);
}

Editor::KeyResult Editor::nextKey() {
  // Only keys that work on the cursor line alone may find it holding a
  // change the text cannot take (the buffer is full). Every other key is
  // refused until the line fits: it would either lose the change or act on
  // a text without it. The buffer-full message stays on the status line.
  constexpr KeyResult kStayInTheLine{Resume::kContinuePoint};
  // Remembered for `turn`, which puts the cursor back here when the line cannot be committed.
  cursorAtKey_ = {view_.cursorLine, view_.cursorColumn};
  if (const KeyWait gesture = waitForKeyOrGesture(ui_, true); gesture != KeyWait::kKey) {
    if (!writeBackCursorLine()) return kStayInTheLine;
    return gesture == KeyWait::kAltAlone ? request(EditorRequest::kFileMenu) : toggleLayout();
  }

  // The flags of the waiting key, before reading it moves them on.
  const std::uint8_t flags = console_.shiftState();
  const std::uint8_t code = readKeyTranslated(ui_);
  // Code 0 announces an extended key, whose second code must be read at once or it would count as
  // the next key.
  const std::uint8_t extended = code == 0 ? console_.readKey() : 0;
  const KeyBinding& key = bindingFor(code, extended);
  const bool selectionKey = (flags & kEitherShift) && key.selects;
  const bool startsSelection = selectionKey && !view_.selecting;
  view_.statusMsgShown = false;
  const bool commits = key.commit == Commit::kAlways || (key.commit == Commit::kWithSelection && view_.hasSelection());
  // Starting a selection needs the commit too, because the anchor is an offset into the committed
  // text. The refusal comes before the selection state changes, so the key leaves it untouched.
  if ((startsSelection || commits) && !writeBackCursorLine()) return kStayInTheLine;

  if (!key.keepsSelection) {
    if (selectionKey) {
      // The anchor is set only by the first key of a selection; further Shift moves extend from
      // the same point.
      if (startsSelection) {
        view_.selectionAnchor = cursorOffset();
        view_.selectionAnchorLine = view_.selectionStartLine = view_.cursorLine;
        view_.selectionAnchorColumn = view_.selectionStartColumn = view_.cursorColumn;
      }
      view_.selecting = true;
    } else {
      // Only the flag goes off. The offsets stay, so `perform` can still cut, copy or delete the
      // block before `turnFromContinuePoint` drops it.
      view_.selecting = false;
    }
  }
  return perform(key.command, code, flags);
}

// The horizontal moves and Delete in the line work on the line as it is
// being edited; every other command finds it in the text.
Editor::KeyResult Editor::perform(KeyCommand command, std::uint8_t code, std::uint8_t shiftFlags) {
  using enum KeyCommand;
  TextBuffer& buffer = *buffer_;
  EditTarget edit = target();
  switch (command) {
    case kMoveLeft:
      moveLeft(buffer, view_);
      return afterHorizontalKey();
    case kMoveRight:
      moveRight(buffer, view_);
      return afterHorizontalKey();
    case kMoveHome:
      moveHome(view_);
      return afterHorizontalKey();
    case kMoveEnd:
      moveEnd(buffer, view_);
      return afterHorizontalKey();
    case kMoveWordLeft:
      moveWordLeft(buffer, view_);
      return afterHorizontalKey();
    case kMoveWordRight:
      moveWordRight(buffer, view_);
      return afterHorizontalKey();
    case kMoveLineDown:
      moveLineDown(buffer, view_);
      return afterVerticalKey();
    case kMoveLineUp:
      moveLineUp(view_);
      return afterVerticalKey();
    case kMovePageDown:
      movePageDown(buffer, view_);
      return afterVerticalKey();
    case kMovePageUp:
      movePageUp(view_);
      return afterVerticalKey();
    case kMoveTextEnd:
      moveTextEnd(buffer, view_);
      return afterVerticalKey();
    case kMoveTextStart:
      moveTextStart(view_);
      return afterVerticalKey();
    case kMovePageBottom:
      movePageBottom(view_);
      return afterVerticalKey();
    case kMovePageTop:
      movePageTop(view_);
      return afterVerticalKey();
    case kDelete:
      // `deleteSelection` discards what `editLine` holds, so a change in the cursor line must have
      // been committed by `nextKey` before this point.
      if (view_.hasSelection()) {
        deleteSelection(edit);
        return {Resume::kTurnStart};
      }
      return {deleteForward(edit)};
    case kCopyWithCtrl:
      // The shift flags decide here, taken before the key was read. Without Ctrl the key only ends
      // a selection, like a vertical move that goes nowhere.
      if (shiftFlags & shift::kCtrl) return {copySelection(edit)};
      return afterVerticalKey();
    case kPasteWithShift:
      if (shiftFlags & kEitherShift) return {paste(edit)};
      return afterVerticalKey();
    case kDeleteSelection:
      if (deleteSelection(edit)) return {Resume::kTurnStart};
      return afterVerticalKey();
    case kBackspace:
      return {backspace(edit)};
    case kCut:
      return {cutSelection(edit)};
    case kCopy:
      return {copySelection(edit)};
    case kPaste:
      return {paste(edit)};
    case kFindAndReplace:
      return {search_.findAndReplace()};
    case kFindNext:
      return {search_.findNext()};
    case kFindWordAtCursor:
      return {search_.findWordAtCursor()};
    case kCompile:
      return compile();
    case kToggleLayout:
      return toggleLayout();
    case kQuit:
      return request(EditorRequest::kQuit);
    case kSaveAs:
      return request(EditorRequest::kSaveAs);
    case kFileMenu:
      return request(EditorRequest::kFileMenu);
    case kToolsMenu:
      return request(EditorRequest::kToolsMenu);
    case kHelpMenu:
      return request(EditorRequest::kHelpMenu);
    case kHelp:
      return request(EditorRequest::kHelp);
    case kType:
      return {insertCharacter(edit, code)};
    case kNothing:
      break;
  }
  return {Resume::kContinuePoint};
}

// The column reached becomes the preferred one. A turn is needed because the move may have ended
// in a neighbouring line.
Editor::KeyResult Editor::afterHorizontalKey() {
  view_.columnSet = true;
  return {Resume::kTurn};
}

// Leaves `columnSet` alone, so the preferred column lasts. When neither the cursor line nor the
// top line changed and there is no selection, the turn is skipped and the line being edited is not
// read again.
Editor::KeyResult Editor::afterVerticalKey() {
  const bool moved = view_.cursorLine != view_.lastCursorLine || view_.topLine != view_.drawnTopLine;
  if (moved || view_.selecting || view_.selectionEnd != 0) return {Resume::kTurn};
  return {Resume::kContinuePoint};
}

Editor::KeyResult Editor::toggleLayout() {
  toggleCzech(ui_);
  drawFrame(ui_);
  return {Resume::kRedrawPoint};
}

Editor::KeyResult Editor::compile() {
  EditTarget edit = target();
  // Refers to the local `edit`, so the callback must not be kept after `run` returns.
  const auto save = [this, &edit] { saveBeforeCompile(edit, recent_, fileOnDisk_); };
  switch (compile_.run(*buffer_, trimFileName(recent_.current().name), view_, display_, save)) {
    case CompileCommand::End::kEditor:
      return {Resume::kRedrawPoint};
    case CompileCommand::End::kResultShown:
      return {Resume::kReturnToEditor};
    case CompileCommand::End::kDownload:
      break;
  }
  return request(EditorRequest::kDownload);
}

Editor::KeyResult Editor::carryOut(EditorCommand command) {
  // Whatever the command leaves of the menu on the screen goes in the next
  // turn.
  view_.redrawAll = true;
  switch (command) {
    case EditorCommand::kSave: {
      EditTarget edit = target();
      saveFile(edit, recent_, fileOnDisk_, saveAs_);
      // The redraw point also draws the file name again, which saving under a new name may have
      // changed.
      return {Resume::kRedrawPoint};
    }
    case EditorCommand::kFindAndReplace:
      return {search_.findAndReplace()};
    case EditorCommand::kCompile:
      return compile();
    case EditorCommand::kToggleLayout:
      return toggleLayout();
  }
  return {Resume::kRedrawPoint};
}

// The Resume is only a filler: `run` tests `hasRequest` first and returns, and its next call
// starts from `nextEntry_` or `nextCommand_`.
Editor::KeyResult Editor::request(EditorRequest what) { return {Resume::kRedrawPoint, true, what}; }
