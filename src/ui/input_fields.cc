/*
 * Runs a modal edit of one text line and builds the number field on top of it. Each key changes a
 * working copy held in a FieldEdit, and redraw then brings caret and text back within the width
 * and paints them. The caller's text is replaced only by a key that accepts the edit. The number
 * field converts value to text and back, and repeats the whole edit until the result is acceptable
 * or Esc is pressed.
 */
#include "ui/input_fields.h"

#include <algorithm>

#include "platform/key_codes.h"
#include "platform/text.h"
#include "ui/keyboard.h"
#include "ui/text_output.h"

namespace {

// Stopping at one character turns a text of three blanks into a single blank, while an empty text
// stays empty.
void removeTrailingBlanks(ShortStr& text) {
  while (text.size() > 1 && text.back() == ' ') text.erase(text.size() - 1);
}

// An edit in progress. `pos` is the caret: it stands before character pos + 1
// (counted from 1) of `work`; it may stand past the end of the text.
struct FieldEdit {
  ShortStr work;
  int pos = 0;
  // True only until the first key that does not end the edit; redraw clears it.
  bool replaceOnType = true;
};

void start(UiContext& ui, int x, int y, const ShortStr& text, FieldEdit& edit) {
  Screen& screen = ui.screen();
  screen.gotoXY(x, y);
  screen.setBackground(kBrown);
  writeText(ui, text);
  // Later redraws paint on light grey, so the brown mark vanishes with the first key.
  screen.setBackground(kLightGrey);
  edit = {text, static_cast<int>(text.size()), true};
}

void moveByKey(FieldEdit& edit, std::uint8_t scanCode, int width) {
  const int length = static_cast<int>(edit.work.size());
  switch (scanCode) {
    case scan::kLeft:
      // The caret may step to -1 here, or to the width with Right; redraw clamps it before the
      // next key.
      --edit.pos;
      break;
    case scan::kRight:
      ++edit.pos;
      break;
    case scan::kHome:
      edit.pos = 0;
      break;
    case scan::kEnd:
      edit.pos = length;
      break;
    case scan::kDelete:
      edit.work.erase(static_cast<std::size_t>(edit.pos), 1);
      break;
    case scan::kCtrlLeft:
      // Steps once before searching, so a caret already at a word start goes to the previous word.
      if (edit.pos > 0) --edit.pos;
      while (edit.pos > 0 && !isWordStart(edit.work.view(), static_cast<std::size_t>(edit.pos))) --edit.pos;
      break;
    case scan::kCtrlRight:
      if (edit.pos < width) ++edit.pos;
      while (edit.pos < width && !isWordStart(edit.work.view(), static_cast<std::size_t>(edit.pos))) ++edit.pos;
      // The search may run past the text up to the width; with no further word the caret stops at
      // the end of the text.
      edit.pos = std::min(edit.pos, length);
      break;
    default:
      break;
  }
}

void typeCharacter(FieldEdit& edit, std::uint8_t ch, int width) {
  if (edit.pos >= width) edit.pos = width - 1;
  if (edit.replaceOnType) {
    edit.work.clear();
    edit.pos = 0;
  }
  const auto at = static_cast<std::size_t>(edit.pos);
  // Inserts at the caret, and redraw cuts the excess: at width 5, typing x at caret 2 in "abcde"
  // gives "abxcde", kept as "abxcd".
  ShortStr typed = edit.work.substr(0, at);
  typed += static_cast<char>(ch);
  typed += edit.work.substr(at);
  edit.work = typed;
  ++edit.pos;
}

// The field after a key that did not end the edit: shown as typed, without
// folding, so that what the user sees is what is stored.
void redraw(UiContext& ui, int x, int y, int width, FieldEdit& edit) {
  edit.replaceOnType = false;
  // A text that fills the field starts with its caret at the width, one past the last cell; this
  // moves it onto that cell.
  edit.pos = std::max(0, std::min(edit.pos, width - 1));
  if (edit.work.size() > static_cast<std::size_t>(width)) edit.work.resize(static_cast<std::size_t>(width));
  Screen& screen = ui.screen();
  screen.gotoXY(x, y);
  ShortStr shown = edit.work;
  shown.resize(static_cast<std::size_t>(width));
  screen.write(shown);
  screen.gotoXY(x + edit.pos, y);
}

}  // namespace

std::uint8_t editLineField(UiContext& ui, int x, int y, int width, ShortStr& text) {
  Screen& screen = ui.screen();
  if (text.size() > static_cast<std::size_t>(width)) text.resize(static_cast<std::size_t>(width));
  screen.gotoXY(x, y);
  screen.setBackground(kLightGrey);
  screen.write(ShortStr(static_cast<std::size_t>(width), ' '));

  FieldEdit edit;
  start(ui, x, y, text, edit);
  std::uint8_t result = 0;
  for (;;) {
    const std::uint8_t key = readKeyTranslated(ui);
    if (key == 0) {
      const std::uint8_t scanCode = ui.console.readKey();
      if (scanCode == field_key::kUp || scanCode == field_key::kDown || scanCode == field_key::kShiftTab) {
        text = edit.work;
        result = scanCode;
        break;
      }
      if (scanCode == scan::kAltF4) {
        result = field_key::kEsc;
        break;
      }
      moveByKey(edit, scanCode, width);
    } else if (key == field_key::kEsc) {
      result = key;
      break;
    } else if (key == field_key::kEnter || key == field_key::kTab) {
      text = edit.work;
      result = key;
      break;
    } else if (key == kLayoutToggleKey) {
      toggleCzech(ui);
      start(ui, x, y, text, edit);
      // Bypasses redraw, which would end the replaceable state that start has just set again.
      continue;
    } else if (key == key::kBackspace) {
      if (edit.pos > 0) edit.work.erase(static_cast<std::size_t>(edit.pos - 1), 1);
      --edit.pos;
    } else {
      typeCharacter(edit, key, width);
    }
    redraw(ui, x, y, width, edit);
  }
  removeTrailingBlanks(text);
  screen.setBackground(kCyan);
  return result;
}

std::uint8_t editNumberField(UiContext& ui, int x, int y, int width, std::uint16_t& value, std::uint16_t min,
                             std::uint16_t max) {
  const std::uint16_t initial = value;
  for (;;) {
    ShortStr text = wordToText(value);
    const std::uint8_t key = editLineField(ui, x, y, width, text);
    value = textToWord(text, 1);
    // Only the exact text "0" is accepted as zero; other text that converts to 0 starts another
    // round showing 0.
    if (value == 0 && text != "0") continue;
    // Tested before the range, so Esc returns even an initial value outside min..max, and undoes
    // corrections from earlier rounds.
    if (key == field_key::kEsc) {
      value = initial;
      return key;
    }
    if (!clampToRange(value, min, max)) continue;
    ui.screen().gotoXY(x, y);
    ui.screen().write(wordToText(value));
    return key;
  }
}
