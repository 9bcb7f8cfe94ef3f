#include "editor/search.h"

#include <algorithm>
#include <string>

#include "editor/cursor_moves.h"
#include "platform/cp852.h"
#include "platform/key_codes.h"
#include "platform/text.h"
#include "ui/input_fields.h"
#include "ui/windows.h"

namespace {

constexpr std::string_view kFindTitle = "Najdi text / TAB=změň text"_cp852;
constexpr std::string_view kReplaceTitle = "změnit na"_cp852;
constexpr std::string_view kReplaceQuestion = "ENTER=změnit/f8=pokraČuj"_cp852;
constexpr int kFieldWidth = 30;
// A match shown stands between the second and the 22nd row of
// the text area, so the rows around it show its context.
constexpr std::uint16_t kMatchLowestRow = 21;

ShortStr notFoundMessage(std::string_view searchText) {
  return ShortStr("TEXT \"").append(searchText).append("\" NENALEZEN");
}

}  // namespace

void showMatch(EditTarget& target, const Display& display, std::uint16_t start, std::uint16_t end) {
  TextBuffer& buffer = target.buffer;
  EditorView& view = target.view;
  const std::uint16_t line = view.cursorLine;
  if (line < view.topLine + 1) {
    view.topLine = line > 0 ? static_cast<std::uint16_t>(line - 1) : 0;
  } else if (line > view.topLine + kMatchLowestRow) {
    view.topLine = static_cast<std::uint16_t>(line - kMatchLowestRow);
  }
  view.topOffset = buffer.lineOffset(0, view.topLine);
  view.drawnTopLine = view.topLine;
  std::uint16_t lineStart = buffer.lineOffset(view.topOffset, static_cast<std::uint16_t>(line - view.topLine));
  view.cursorScreenColumn = buffer.screenColumn(buffer.readLine(lineStart), view.cursorColumn);
  scrollToCursor(view);

  view.selecting = true;
  view.selectionStart = start;
  view.selectionEnd = end;
  display.drawText(buffer, view);
  view.selecting = false;
  view.dropSelection();
}

Search::Search(EditTarget target, Config& config, const Display& display)
    : target_(target), config_(config), display_(display) {}

Resume Search::findWordAtCursor() {
  commitCursorLine(target_);
  const TextBuffer& buffer = target_.buffer;
  const EditorView& view = target_.view;
  std::size_t column = std::min<std::size_t>(view.cursorColumn, buffer.editLine().size());
  std::uint16_t p = static_cast<std::uint16_t>(std::min<std::size_t>(buffer.lineStart() + column, buffer.textLength()));
  auto byteAt = [&buffer](std::uint16_t offset) { return static_cast<std::uint8_t>(buffer.text()[offset]); };
  // A cursor just behind a word proposes that word.
  if (view.cursorColumn != 0 && p > 0 && !isWordBreak(byteAt(p - 1))) --p;
  // The bytes after the text are stale, so the step over breaks ends there.
  while (p < buffer.textLength() && isWordBreak(byteAt(p))) ++p;
  replaceText_.clear();
  return findDialog(buffer.wordAt(p));
}

Resume Search::findAndReplace() {
  commitCursorLine(target_);
  replaceText_.clear();
  return findDialog(config_.searchText);
}

Resume Search::findDialog(ShortStr proposal) {
  UiContext& ui = target_.ui;
  if (!proposal.empty() && proposal[0] == '@') proposal.erase(0, 1);
  ShortStr replacement = replaceText_;
  for (;;) {
    openTitledWindow(ui, 20, 8, 51, 10, kFindTitle);
    std::uint8_t key = editLineField(ui, 1, 1, kFieldWidth, proposal);
    if (key == field_key::kEsc) return Resume::kRedrawPoint;
    if (key != field_key::kTab) break;
    openTitledWindow(ui, 20, 11, 51, 13, kReplaceTitle);
    key = editLineField(ui, 1, 1, kFieldWidth, replacement);
    if (key == field_key::kEsc) return Resume::kRedrawPoint;
    if (key != field_key::kTab) {
      replaceText_ = replacement.substr(0, kTextLimit);
      break;
    }
  }
  config_.searchText = proposal.substr(0, kTextLimit);
  fullScreenWindow(ui);
  return findNext();
}

Resume Search::findNext() {
  const TextBuffer& buffer = target_.buffer;
  std::size_t column = std::min<std::size_t>(target_.view.cursorColumn, buffer.editLine().size());
  return searchFrom(std::size_t{buffer.lineStart()} + column + 1);
}

bool Search::locate(std::size_t first, std::uint16_t& found) const {
  ShortStr folded = config_.searchText;
  upcaseOutsideQuotes(folded);
  std::string_view text = target_.buffer.text();
  std::string_view wanted = folded.view();
  // Between double quotes the search text keeps its case and accents, so
  // there it must meet the text as typed: the folded text never holds a
  // small or accented letter.
  std::string quoted(wanted.size(), '\0');
  for (std::size_t i = 0, inQuotes = 0; i < wanted.size(); ++i) {
    if (wanted[i] == '"') {
      inQuotes ^= 1;
    } else {
      quoted[i] = static_cast<char>(inQuotes);
    }
  }
  auto matchesAt = [&](std::size_t at) {
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      const auto byte = static_cast<std::uint8_t>(text[at + i]);
      const std::uint8_t compared = quoted[i] != 0 ? byte : upperNoAccent(byte);
      if (compared != static_cast<std::uint8_t>(wanted[i])) return false;
    }
    return true;
  };
  auto scan = [&](std::size_t from) {
    for (std::size_t at = from; at + wanted.size() <= text.size(); ++at) {
      if (matchesAt(at)) {
        found = static_cast<std::uint16_t>(at);
        return true;
      }
    }
    return false;
  };
  return scan(first) || scan(0);
}

Resume Search::searchFrom(std::size_t first) {
  TextBuffer& buffer = target_.buffer;
  EditorView& view = target_.view;
  if (config_.searchText.empty()) return Resume::kTurn;
  // Each confirmed replacement goes on from just behind the replaced text.
  for (;;) {
    std::uint16_t at = 0;
    if (!locate(first, at)) {
      fullScreenWindow(target_.ui);
      showErrorLine(target_.ui, notFoundMessage(config_.searchText));
      return Resume::kRedrawPoint;
    }
    // The occurrence's first byte is never a line break, so the column after
    // it is one past the occurrence's start.
    LineColumn place = buffer.positionToLineColumn(at);
    view.cursorLine = place.line;
    view.cursorColumn = static_cast<std::uint16_t>(place.column - 1);
    view.columnSet = true;
    if (replaceText_.empty()) return Resume::kReturnToEditor;

    Answer answer = offerReplacement(at);
    if (answer == Answer::kKeep || !replaceAt(at)) return Resume::kReturnToEditor;
    if (answer == Answer::kReplace) return Resume::kReturnToEditor;
    first = std::size_t{at} + replaceText_.size();
  }
}

Search::Answer Search::offerReplacement(std::uint16_t at) {
  UiContext& ui = target_.ui;
  // The occurrence must be on the screen while the question is asked.
  ++target_.view.cursorColumn;
  showMatch(target_, display_, at, static_cast<std::uint16_t>(at + config_.searchText.size()));

  fullScreenWindow(ui);
  showStatusLine(ui, kReplaceQuestion);
  Console& console = ui.console;
  std::uint8_t key = console.readKey();
  std::uint8_t scanCode = key == 0 ? console.readKey() : 0;
  if (key == field_key::kEnter || key == ' ') return Answer::kReplace;
  if (key == 0 && scanCode == scan::kF8) return Answer::kReplaceAndContinue;
  return Answer::kKeep;
}

bool Search::replaceAt(std::uint16_t at) {
  TextBuffer& buffer = target_.buffer;
  EditorView& view = target_.view;
  // The cursor line is read again when the loop goes on.
  CommitResult result = buffer.replaceBytes(at, config_.searchText.size(), replaceText_);
  if (!result && !result.error.empty()) {
    fullScreenWindow(target_.ui);
    showErrorLine(target_.ui, result.error);
    return false;
  }
  view.cursorColumn = static_cast<std::uint16_t>(view.cursorColumn - 1 + replaceText_.size());
  return true;
}
