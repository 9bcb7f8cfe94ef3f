#include "ui/text_output.h"

#include <cstdint>

#include "platform/short_str.h"
#include "platform/text.h"

namespace {
constexpr char kTab = 9;
constexpr char kHighlightMark = static_cast<char>(251);

// The text as it is shown: folded when the Czech mode is off, TABs expanded,
// cut to 255 characters.
ShortStr expandForScreen(const UiContext& ui, std::string_view text) {
  ShortStr out(text);
  if (!ui.czechInput()) {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(foldAccent(out.byte(i)));
  }
  // The width comes from a settings file; a zero there must not stop the program.
  const std::size_t width = ui.statusLine.tabWidth() == 0 ? 1 : ui.statusLine.tabWidth();
  for (std::size_t tab = out.find(kTab); tab != std::string::npos; tab = out.find(kTab, tab)) {
    const std::size_t position = tab + 1;
    out.erase(tab, 1);
    out.insert(tab, ShortStr(width - position % width, ' '));
  }
  return out;
}

}  // namespace

void writeText(UiContext& ui, std::string_view text) { ui.screen().write(expandForScreen(ui, text)); }

void writeTextLine(UiContext& ui, std::string_view text) {
  writeText(ui, text);
  ui.screen().newLine();
}

void writeTextNoMarks(UiContext& ui, std::string_view text) {
  ShortStr kept;
  for (char ch : text) {
    if (ch != kHighlightMark) kept += ch;
  }
  writeText(ui, kept);
}
