// The cursor movement keys of the editor.
//
// Each move only changes the view's cursor line, cursor column and, for the
// page keys, the top line; the next turn of the main loop clamps them to the
// text, reads the new cursor line and keeps the preferred column on vertical
// moves. A column of 255 means "the end of the line" and is limited there.
// Horizontal moves work on the cursor line as it is being edited
// (`editLine`, maybe not yet committed); the lines around it are read from
// the buffer, which the cursor line's pending change does not touch.
// Nothing here keeps state or draws.
#pragma once

#include "editor/editor_view.h"
#include "editor/text_buffer.h"

// The column that stands for "the end of the line" until the next turn limits it.
inline constexpr std::uint16_t kLineEndColumn = 255;

// Left, Right, Home, End: in the line, and over the line break at its ends.
void moveLeft(const TextBuffer& buffer, EditorView& view);
void moveRight(const TextBuffer& buffer, EditorView& view);
void moveHome(EditorView& view);
void moveEnd(const TextBuffer& buffer, EditorView& view);

// Ctrl+Left and Ctrl+Right: to the start of the previous or next word, where
// a separator is followed by a word; over a line break to the previous
// line's last word or to the next line's start.
void moveWordLeft(const TextBuffer& buffer, EditorView& view);
void moveWordRight(const TextBuffer& buffer, EditorView& view);

// Up, Down, PgUp, PgDn and their Ctrl forms (Ctrl+Home, Ctrl+End: the text's
// start and end; Ctrl+PgUp, Ctrl+PgDn: the top and bottom row). They work on
// the committed text.
void moveLineUp(EditorView& view);
void moveLineDown(const TextBuffer& buffer, EditorView& view);
void movePageUp(EditorView& view);
void movePageDown(const TextBuffer& buffer, EditorView& view);
void moveTextStart(EditorView& view);
void moveTextEnd(const TextBuffer& buffer, EditorView& view);
void movePageTop(EditorView& view);
void movePageBottom(EditorView& view);

// Horizontal scroll that keeps the cursor (`cursorColumn`, at screen column
// `cursorScreenColumn`) on the screen, left of column 80; sets `redrawAll`
// when the view moves.
void scrollToCursor(EditorView& view);
