// Editing: what the editing keys do to the text. Typing and line breaks,
// Backspace and Delete with their line joins, and copy, cut, delete and paste
// of the selected block through the clipboard file tovak.tmp.
//
// Changes inside the cursor line are made in `editLine` and written back by
// the buffer's commitLine; joins and paste commit the cursor line first and
// then change the buffer directly, as block deletion does. Every operation
// works on the EditTarget the Editor passes in and keeps nothing between
// calls; it returns where the main loop goes on (Resume, editor_view.h). Messages
// (the buffer is full, the clipboard cannot be written) go to the status line
// through showErrorLine, which leaves them standing until the next key.
//
// Clipboard file format, a text file of CR LF lines: each line is one piece
// of the copied text that ended with a line break in the text; a piece
// without a line break after it (the last one of a copy that ends inside a
// line) carries one NUL byte before its CR LF. Bytes are written as they
// stand. A piece too long for one line of 255 characters (or one that itself
// ends in NUL) is written as several NUL-marked lines, so that pasting gives
// back exactly the copied bytes; a Ctrl+Z in them is read back as a byte of
// the text, not as the end mark that ends a source file. The file is
// replaced by every copy, kept by paste and removed at exit by the
// application.
#pragma once

#include <cstdint>

#include "editor/editor_view.h"
#include "editor/text_buffer.h"
#include "platform/files.h"
#include "ui/ui_context.h"

// What an editing operation acts on: the Editor's own buffer and view, its
// toolkit and the files of the current directory. Nothing here owns them.
struct EditTarget {
  TextBuffer& buffer;
  EditorView& view;
  UiContext& ui;
  Files& files;
};

// Typing grows only a line shorter than this.
inline constexpr std::size_t kTypingLimit = 250;

// Writes a pending change of the cursor line back into the text. False (with
// the buffer-full message on the status line) when the text would outgrow the
// buffer; `editLine` then keeps the change for a later try.
bool commitCursorLine(EditTarget& target);

// Inserts a typed character (any code the loop binds to nothing, TAB and
// control codes included) before the cursor; nothing on a line of 250
// characters or more. Enter (13) splits the line: the cursor goes to column 0
// of the new line and the loop starts a turn; when the text has no room for
// the break, nothing changes and the buffer-full message is shown. Other
// characters continue at the continue point.
Resume insertCharacter(EditTarget& target, std::uint8_t ch);

// Deletes the character before the cursor (continue point). At column 0 the
// line joins the previous one, the cursor standing at the joint (a turn); at
// column 0 of line 0 only a full redraw is asked for.
Resume backspace(EditTarget& target);

// Delete without a selection: deletes the character after the cursor
// (continue point); at the end of a line the next line joins it (a turn); at
// the end of the last line nothing happens.
//
// Neither joins two lines into one longer than 255 characters: the text
// stays as it is and the status line says why (continue point).
Resume deleteForward(EditTarget& target);

// Ctrl+C: commits the cursor line, then writes the selection to the clipboard
// file. Without a selection the file stays as it was. The selection and the
// cursor stay; a clipboard that cannot be written is reported on the status
// line.
Resume copySelection(EditTarget& target);

// Deletes the selected bytes; the cursor goes to where the selection started
// and the top line is recomputed. False, changing nothing, when there is no
// selection. After a deletion the loop goes on with Resume::kTurnStart.
bool deleteSelection(EditTarget& target);

// Ctrl+X: copySelection, then deleteSelection, but only when the copy was
// written, so a failed copy never loses text.
Resume cutSelection(EditTarget& target);

// Ctrl+V: commits the cursor line, deletes a selection if there is one, and
// inserts the clipboard's text at the cursor, which stays at the start of the
// pasted text. A missing clipboard file changes nothing. When the buffer
// fills up, the lines that fit are inserted and the buffer-full message is
// shown.
Resume paste(EditTarget& target);
