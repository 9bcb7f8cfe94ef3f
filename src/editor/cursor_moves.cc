#include "editor/cursor_moves.h"

namespace {

constexpr char kCr = 13;
constexpr std::uint16_t kScrollStep = 10;
// The cursor never stands right of this 0-based screen column.
constexpr std::uint16_t kLastCursorScreenColumn = 79;

bool onLastLine(const TextBuffer& buffer, const EditorView& view) { return view.cursorLine + 1 >= buffer.lineCount(); }

// The line before the cursor line, read from the buffer.
ShortStr previousLine(const TextBuffer& buffer) {
  std::string_view text = buffer.text();
  if (buffer.lineStart() == 0 || buffer.lineStart() > text.size()) return {};
  const std::size_t crAt = buffer.lineStart() - 1u;
  std::uint16_t start = 0;
  if (crAt > 0) {
    if (std::size_t before = text.rfind(kCr, crAt - 1); before != std::string_view::npos) {
      start = static_cast<std::uint16_t>(before + 1);
    }
  }
  return buffer.readLine(start);
}

// The keys that name a column set the preferred column with it, so that
// the next turn's vertical-move rule does not put the cursor elsewhere.
void placeColumn(EditorView& view, std::uint16_t column) {
  view.cursorColumn = column;
  view.preferredColumn = column;
}

}  // namespace

void moveLeft(const TextBuffer& /*buffer*/, EditorView& view) {
  if (view.cursorColumn > 0) {
    --view.cursorColumn;
  } else if (view.cursorLine > 0) {
    --view.cursorLine;
    view.cursorColumn = kLineEndColumn;
  }
}

void moveRight(const TextBuffer& buffer, EditorView& view) {
  if (view.cursorColumn + 1u > buffer.editLine().size() && !onLastLine(buffer, view)) {
    ++view.cursorLine;
    view.cursorColumn = 0;
  } else {
    ++view.cursorColumn;
  }
}

void moveHome(EditorView& view) { view.cursorColumn = 0; }

void moveEnd(const TextBuffer& buffer, EditorView& view) {
  view.cursorColumn = static_cast<std::uint16_t>(buffer.editLine().size());
}

void moveWordLeft(const TextBuffer& buffer, EditorView& view) {
  if (view.cursorLine == 0 && view.cursorColumn == 0) return;
  ShortStr line;
  std::uint16_t column = 0;
  if (view.cursorColumn > 0) {
    line = buffer.editLine();
    column = static_cast<std::uint16_t>(view.cursorColumn - 1);
  } else {
    // Over the line break: the search goes on in the previous line from its end.
    --view.cursorLine;
    line = previousLine(buffer);
    column = static_cast<std::uint16_t>(line.size());
  }
  while (column > 0 && !isWordStart(line, column)) --column;
  view.cursorColumn = column;
}

void moveWordRight(const TextBuffer& buffer, EditorView& view) {
  const ShortStr& line = buffer.editLine();
  if (view.cursorColumn >= line.size()) {
    if (!onLastLine(buffer, view)) {
      ++view.cursorLine;
      view.cursorColumn = 0;
    }
    return;
  }
  ++view.cursorColumn;
  if (line.size() >= ShortStr::kCapacity) return;
  while (view.cursorColumn < line.size() && !isWordStart(line, view.cursorColumn)) ++view.cursorColumn;
}

void moveLineUp(EditorView& view) {
  if (view.cursorLine > 0) --view.cursorLine;
}

void moveLineDown(const TextBuffer& buffer, EditorView& view) {
  if (!onLastLine(buffer, view)) ++view.cursorLine;
}

void movePageUp(EditorView& view) {
  // Above line 0 the numbers wrap; the next turn clamps them to line 0.
  view.topLine = static_cast<std::uint16_t>(view.topLine - kTextRows);
  view.cursorLine = static_cast<std::uint16_t>(view.cursorLine - kTextRows);
}

void movePageDown(const TextBuffer& buffer, EditorView& view) {
  const std::uint16_t lastLine = buffer.lineCount() > 0 ? static_cast<std::uint16_t>(buffer.lineCount() - 1) : 0;
  if (view.cursorLine + kTextRows > lastLine) {
    // The last page: the last line in the bottom row, the rows above it full.
    view.cursorLine = lastLine;
    view.topLine = lastLine >= kTextRows - 1 ? static_cast<std::uint16_t>(lastLine - (kTextRows - 1)) : 0;
    return;
  }
  view.topLine = static_cast<std::uint16_t>(view.topLine + kTextRows);
  view.cursorLine = static_cast<std::uint16_t>(view.cursorLine + kTextRows);
}

void moveTextStart(EditorView& view) {
  view.cursorLine = 0;
  placeColumn(view, 0);
}

void moveTextEnd(const TextBuffer& buffer, EditorView& view) {
  view.cursorLine = buffer.lineCount() > 0 ? static_cast<std::uint16_t>(buffer.lineCount() - 1) : 0;
  placeColumn(view, kLineEndColumn);
}

void movePageTop(EditorView& view) {
  view.cursorLine = view.topLine;
  placeColumn(view, 0);
}

void movePageBottom(EditorView& view) {
  view.cursorLine = static_cast<std::uint16_t>(view.topLine + kTextRows - 1);
  placeColumn(view, kLineEndColumn);
}

void scrollToCursor(EditorView& view) {
  // Scrolling back goes by the character count, which TABs make smaller
  // than the screen column; the cursor must still end up left of screen
  // column 80, so the step to the right comes after it.
  if (view.cursorScreenColumn <= view.horizontalScroll) {
    while (view.cursorColumn < view.horizontalScroll) {
      view.horizontalScroll =
          view.horizontalScroll < kScrollStep ? 0 : static_cast<std::uint16_t>(view.horizontalScroll - kScrollStep);
      view.redrawAll = true;
    }
  }
  while (view.cursorScreenColumn - view.horizontalScroll >= kLastCursorScreenColumn) {
    view.horizontalScroll = static_cast<std::uint16_t>(view.horizontalScroll + kScrollStep);
    view.redrawAll = true;
  }
}
