#include "editor/display.h"

#include <algorithm>
#include <string>

#include "platform/text.h"
#include "ui/text_output.h"

namespace {

constexpr char kTab = 9;
constexpr std::size_t kColumns = 80;
// A comment start past the last column: the whole row is code.
constexpr std::size_t kNoComment = kColumns + 1;

bool isCapital(char ch) { return ch >= 'A' && ch <= 'Z'; }

// 1-based position in a line of `length` characters at `lineOffset` where the
// selection bound `bound` (a buffer offset) falls, limited to the line.
std::size_t selectionPosition(std::uint16_t bound, std::uint16_t lineOffset, std::size_t length) {
  if (lineOffset >= bound) return 1;
  if (lineOffset + length < bound) return length + 1;
  return static_cast<std::size_t>(bound - lineOffset) + 1;
}

std::size_t scrolledLeft(std::size_t position, std::size_t scroll) { return position > scroll ? position - scroll : 1; }

}  // namespace

Display::Display(UiContext& ui, const InstructionTable& table) : ui_(ui) {
  for (std::string_view name : table.highlightWords()) {
    if (!name.empty() && isCapital(name[0])) keywordsByLetter_[static_cast<std::size_t>(name[0] - 'A')].push_back(name);
  }
}

void Display::drawText(const TextBuffer& buffer, EditorView& view) const {
  if (view.helpActive) return;
  std::uint16_t pos = view.topOffset;
  for (int row = 0; row < kTextRows; ++row) {
    const std::uint16_t start = pos;
    const ShortStr line = buffer.readLine(pos);
    drawLine(buffer, view, line, start, kFirstTextRow + row);
  }
  view.redrawAll = false;
}

void Display::drawLine(const TextBuffer& buffer, const EditorView& view, std::string_view line,
                       std::uint16_t lineOffset, int row) const {
  std::size_t from = 1;
  std::size_t to = 1;
  if (view.selecting) {
    from = selectionPosition(view.selectionStart, lineOffset, line.size());
    to = selectionPosition(view.selectionEnd, lineOffset, line.size());
  }

  // TABs expand to the next multiple of the tab width, counted from 1; the
  // selection bounds behind a TAB move with the text. The expansion is not cut
  // at 255: the cursor's screen column counts every TAB, and so must the text.
  const std::size_t width = std::max<std::size_t>(buffer.tabWidth(), 1);
  std::string shown;
  for (char ch : line) {
    if (ch == kTab) {
      const std::size_t at = shown.size() + 1;
      const std::size_t blanks = width - at % width;
      if (from > at) from += blanks - 1;
      if (to > at) to += blanks - 1;
      shown.append(blanks, ' ');
    } else {
      // Control codes typed into the line are shown as blanks, as they are saved.
      shown.push_back(controlToBlank(ch));
    }
  }

  std::size_t comment = std::string::npos;
  bool inString = false;
  for (std::size_t i = 0; i < shown.size() && comment == std::string::npos; ++i) {
    if (shown[i] == '"') {
      inString = !inString;
    } else if (!inString && (shown[i] == '\'' || shown[i] == '`')) {
      comment = i + 2;  // the mark itself is code
    }
  }

  const std::size_t scroll = view.horizontalScroll;
  if (scroll > 0) {
    shown.erase(0, std::min(scroll, shown.size()));
    from = scrolledLeft(from, scroll);
    to = scrolledLeft(to, scroll);
    if (comment != std::string::npos) comment = scrolledLeft(comment, scroll);
  }
  comment = std::min(comment, kNoComment);
  const bool longerThanScreen = shown.size() > kColumns;
  shown.resize(kColumns, ' ');

  Screen& screen = ui_.screen();
  screen.fullScreenWindow();
  screen.gotoXY(1, row);
  screen.setBackground(kLightGrey);
  const bool colour = !view.selecting;
  const std::string_view padded = shown;
  if (from >= to || from > kColumns) {
    drawSegment(padded, 1, static_cast<int>(comment), colour);
  } else {
    const std::size_t end = std::min(to, kColumns + 1);
    if (from > 1) drawSegment(padded.substr(0, from - 1), 1, static_cast<int>(comment), colour);
    screen.setBackground(kBrown);
    drawSegment(padded.substr(from - 1, end - from), static_cast<int>(from), static_cast<int>(comment), colour);
    screen.setBackground(kLightGrey);
    if (end <= kColumns) drawSegment(padded.substr(end - 1), static_cast<int>(end), static_cast<int>(comment), colour);
  }

  screen.setForeground(kRed);
  screen.setBackground(kLightGrey);
  if (scroll > 0) {
    screen.gotoXY(1, row);
    screen.write("<");
  }
  if (longerThanScreen) {
    screen.gotoXY(static_cast<int>(kColumns), row);
    screen.write(">");
  }
}

void Display::drawSegment(std::string_view text, int firstColumn, int commentColumn, bool colourKeywords) const {
  Screen& screen = ui_.screen();
  const std::size_t codeLength =
      commentColumn <= firstColumn ? 0 : std::min<std::size_t>(text.size(), commentColumn - firstColumn);
  screen.setForeground(kBlack);
  if (colourKeywords) {
    drawKeywords(text.substr(0, codeLength));
  } else {
    writeText(ui_, text.substr(0, codeLength));
  }
  screen.setForeground(kYellow);
  writeText(ui_, text.substr(codeLength));
}

void Display::drawKeywords(std::string_view text) const {
  Screen& screen = ui_.screen();
  std::string upper(text);
  upcaseOutsideQuotes(upper);
  std::size_t drawn = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '"') {
      inString = !inString;
      ++i;
      continue;
    }
    const bool mayStart =
        !inString && isCapital(upper[i]) && (i == 0 || (!isCapital(upper[i - 1]) && upper[i - 1] != ','));
    std::string_view name;
    if (mayStart && keywordAt(upper, i, name) > 0) {
      writeText(ui_, text.substr(drawn, i - drawn));
      // A name that needs its "(" shows without it; the parenthesis is plain text.
      if (name.back() == '(') name.remove_suffix(1);
      screen.setForeground(kBlue);
      writeText(ui_, name);
      screen.setForeground(kBlack);
      i += name.size();
      drawn = i;
      continue;
    }
    ++i;
  }
  writeText(ui_, text.substr(drawn));
}

std::size_t Display::keywordAt(std::string_view upper, std::size_t at, std::string_view& name) const {
  for (std::string_view candidate : keywordsByLetter_[static_cast<std::size_t>(upper[at] - 'A')]) {
    if (upper.substr(at, candidate.size()) != candidate) continue;
    // The word must end with the name; a name's own "(" already ends it.
    const std::size_t after = at + candidate.size();
    if (candidate.back() != '(' && after < upper.size() && isCapital(upper[after])) continue;
    name = candidate;
    return candidate.size();
  }
  return 0;
}
