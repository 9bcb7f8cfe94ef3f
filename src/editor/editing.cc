#include "editor/editing.h"

#include <algorithm>
#include <cassert>
#include <string>
#include <vector>

#include "platform/cp852.h"
#include "platform/text_file.h"
#include "ui/windows.h"

namespace {

constexpr char kCr = 13;
constexpr char kNul = 0;
// A clipboard line holds at most this many characters when it is read back.
constexpr std::size_t kClipboardLine = ShortStr::kCapacity;
// Any topLine differs from it, so the loop recomputes the top line's offset.
constexpr std::uint16_t kForceTopRecompute = 60000;

constexpr std::string_view kClipboardWriteFailed = "SCHRÁNKU NELZE ZAPSAT: "_cp852;
constexpr std::string_view kJoinTooLong = "ŘÁDKY NELZE SPOJIT: ŘÁDEK BY BYL DELŠÍ NEŽ 255 ZNAKŮ"_cp852;

void showMessage(UiContext& ui, std::string_view message) {
  fullScreenWindow(ui);
  showErrorLine(ui, message);
}

// Removes the line break at `breakOffset`, the cursor line then starting at
// `joinedLineStart`. The join works on the buffer rather than through a
// widened bufferLine, which a line of 255 characters could not hold. A join
// that would make a line longer than 255 characters, which could be neither
// edited whole nor loaded again, is refused with a message: false, and
// nothing changes. At the shown end of a line that is longer already (a
// paste can make one), the byte is the first character not shown, and taking
// it out only shortens the line.
bool joinAt(EditTarget& target, std::uint16_t breakOffset, std::uint16_t joinedLineStart) {
  TextBuffer& buffer = target.buffer;
  const std::size_t joinedLength =
      std::size_t{buffer.lineLength(joinedLineStart)} + buffer.lineLength(static_cast<std::uint16_t>(breakOffset + 1));
  if (buffer.text()[breakOffset] == kCr && joinedLength > ShortStr::kCapacity) {
    showMessage(target.ui, kJoinTooLong);
    return false;
  }
  buffer.eraseBytes(breakOffset, 1);
  buffer.takeLine(joinedLineStart);
  target.view.redrawAll = true;
  return true;
}

// One piece of copied text as clipboard lines. A piece that does not fit one
// line with its mark goes out in NUL-marked parts of 254 characters, which
// paste joins again; a piece that itself ends in NUL keeps that byte the same
// way and gets its break from an empty line after it.
void appendPiece(std::string& out, std::string_view piece, bool endsWithBreak) {
  auto line = [&out](std::string_view text, bool noBreak) {
    out.append(text);
    if (noBreak) out += kNul;
    out += "\r\n";
  };
  for (;;) {
    if (endsWithBreak && piece.size() <= kClipboardLine && (piece.empty() || piece.back() != kNul)) {
      line(piece, false);
      return;
    }
    if (!endsWithBreak && piece.size() < kClipboardLine) {
      if (!piece.empty()) line(piece, true);
      return;
    }
    std::string_view part = piece.substr(0, kClipboardLine - 1);
    line(part, true);
    piece.remove_prefix(part.size());
  }
}

std::string clipboardText(std::string_view selected) {
  std::string out;
  for (;;) {
    std::size_t lineBreak = selected.find(kCr);
    if (lineBreak == std::string_view::npos) {
      appendPiece(out, selected, false);
      return out;
    }
    appendPiece(out, selected.substr(0, lineBreak), true);
    selected.remove_prefix(lineBreak + 1);
  }
}

// Writes the selection to the clipboard; false when the file could not be
// written. Without a selection nothing is written and that is no failure.
bool writeClipboard(EditTarget& target) {
  commitCursorLine(target);
  const EditorView& view = target.view;
  if (!view.hasSelection()) return true;
  std::string_view text = target.buffer.text();
  std::size_t start = std::min<std::size_t>(view.selectionStart, text.size());
  std::size_t end = std::min<std::size_t>(view.selectionEnd, text.size());
  FileResult written = target.files.writeOwnFile(kClipboardFileName, clipboardText(text.substr(start, end - start)));
  if (!written) {
    showMessage(target.ui, std::string(kClipboardWriteFailed) + cp852::fromUtf8(written.error));
  }
  return written.ok;
}

}  // namespace

bool commitCursorLine(EditTarget& target) {
  CommitResult result = target.buffer.commitLine(target.buffer.lineStart());
  if (result || result.error.empty()) return true;
  showMessage(target.ui, result.error);
  return false;
}

Resume insertCharacter(EditTarget& target, std::uint8_t ch) {
  TextBuffer& buffer = target.buffer;
  EditorView& view = target.view;
  ShortStr& line = buffer.editLine();
  if (line.size() >= kTypingLimit) return Resume::kContinuePoint;
  std::size_t column = std::min<std::size_t>(view.cursorColumn, line.size());
  line.insert(column, std::string(1, static_cast<char>(ch)));
  view.columnSet = true;
  if (ch != kCr) {
    view.cursorColumn = static_cast<std::uint16_t>(column + 1);
    return Resume::kContinuePoint;
  }
  // The line break goes into the text at once, so the new line exists when
  // the next turn reads the cursor line.
  if (!commitCursorLine(target)) {
    line.erase(column, 1);
    return Resume::kContinuePoint;
  }
  ++view.cursorLine;
  view.cursorColumn = 0;
  view.redrawAll = true;
  return Resume::kTurn;
}

Resume backspace(EditTarget& target) {
  TextBuffer& buffer = target.buffer;
  EditorView& view = target.view;
  ShortStr& line = buffer.editLine();
  std::size_t column = std::min<std::size_t>(view.cursorColumn, line.size());
  view.columnSet = true;
  if (column > 0) {
    line.erase(column - 1, 1);
    view.cursorColumn = static_cast<std::uint16_t>(column - 1);
    return Resume::kContinuePoint;
  }
  if (view.cursorLine == 0 || buffer.lineStart() == 0) {
    view.redrawAll = true;
    return Resume::kTurn;
  }
  if (!commitCursorLine(target)) return Resume::kContinuePoint;
  const std::uint16_t lineBreak = static_cast<std::uint16_t>(buffer.lineStart() - 1);
  assert(buffer.text()[lineBreak] == kCr);
  // The previous line's length: the distance back to the break before it, or
  // to the start of the text for line 0.
  const std::uint16_t previousLength =
      static_cast<std::uint16_t>(buffer.lengthBeforeBreak(lineBreak) - (view.cursorLine == 1 ? 0 : 1));
  if (!joinAt(target, lineBreak, static_cast<std::uint16_t>(lineBreak - previousLength))) {
    return Resume::kContinuePoint;
  }
  --view.cursorLine;
  view.cursorColumn = previousLength;
  return Resume::kTurn;
}

Resume deleteForward(EditTarget& target) {
  TextBuffer& buffer = target.buffer;
  EditorView& view = target.view;
  ShortStr& line = buffer.editLine();
  if (view.cursorColumn < line.size()) {
    line.erase(view.cursorColumn, 1);
    view.columnSet = true;
    return Resume::kContinuePoint;
  }
  if (!commitCursorLine(target)) return Resume::kContinuePoint;
  // The byte after the line as the editor holds it: its line break, or, for a
  // line longer than 255 characters, the first character not shown.
  const std::size_t after = std::size_t{buffer.lineStart()} + line.size();
  if (after >= buffer.textLength()) return Resume::kContinuePoint;
  if (!joinAt(target, static_cast<std::uint16_t>(after), buffer.lineStart())) return Resume::kContinuePoint;
  view.columnSet = false;
  return Resume::kTurn;
}

Resume copySelection(EditTarget& target) {
  writeClipboard(target);
  return Resume::kTurnStart;
}

bool deleteSelection(EditTarget& target) {
  TextBuffer& buffer = target.buffer;
  EditorView& view = target.view;
  if (!view.hasSelection()) return false;
  const std::uint16_t start = std::min(view.selectionStart, buffer.textLength());
  const std::uint16_t end = std::min(view.selectionEnd, buffer.textLength());
  if (start < end) buffer.eraseBytes(start, static_cast<std::uint16_t>(end - start));
  // The cursor line is read again next turn; what editLine holds now must
  // not be written at the new place.
  buffer.dropLineChange(start);
  view.cursorLine = view.selectionStartLine;
  view.cursorColumn = view.selectionStartColumn;
  view.columnSet = true;
  view.drawnTopLine = kForceTopRecompute;
  view.redrawAll = true;
  view.dropSelection();
  return true;
}

Resume cutSelection(EditTarget& target) {
  if (writeClipboard(target)) deleteSelection(target);
  return Resume::kTurnStart;
}

Resume paste(EditTarget& target) {
  TextBuffer& buffer = target.buffer;
  EditorView& view = target.view;
  commitCursorLine(target);
  view.redrawAll = true;
  // What the buffer could never take is not read.
  ReadResult clipboard = target.files.read(kClipboardFileName, TextBuffer::kLoadLimit);
  if (!clipboard) return Resume::kTurnStart;

  std::uint16_t at = 0;
  if (view.hasSelection()) {
    at = std::min(view.selectionStart, buffer.textLength());
    deleteSelection(target);
  } else {
    // The line as the text holds it: typing that did not fit is not there.
    std::size_t column = std::min<std::size_t>(view.cursorColumn, buffer.bufferLine().size());
    at = static_cast<std::uint16_t>(std::min<std::size_t>(buffer.lineStart() + column, buffer.textLength()));
  }

  // Lines are taken while they fit, so a full buffer keeps the whole lines
  // that went in before it filled.
  std::string inserted;
  bool full = false;
  // A Ctrl+Z in the clipboard is copied text, not the end of the file.
  for (const ShortStr& line : readTextLines(clipboard.bytes, EndMark::kNone)) {
    std::string piece(line.view());
    if (!piece.empty() && piece.back() == kNul) {
      piece.pop_back();
    } else {
      piece += kCr;
    }
    if (buffer.textLength() + inserted.size() + piece.size() > TextBuffer::kCapacity) {
      full = true;
      break;
    }
    inserted += piece;
  }
  buffer.insertBytes(at, inserted);
  if (full) showMessage(target.ui, kBufferFullMessage);
  return Resume::kTurnStart;
}
