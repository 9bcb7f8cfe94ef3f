// The help viewer over an editor of fakes: the help file is written by the
// test (in UTF-8, with CR LF line ends added) into the editor's directory,
// the user's text is opened in the editor first. A call that reaches a key
// wait beyond the queued keys ends there (the script has run dry) with the
// help still shown.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "help/help_viewer.h"
#include "platform/cp852.h"
#include "platform/text.h"
#include "tests/editor/editor_fixture.h"

class HelpFixture : public EditorFixture {
 public:
  // The help file from lines written in UTF-8.
  void helpFile(const std::vector<std::string_view>& lines) {
    std::string bytes;
    for (std::string_view line : lines) bytes += cp852::fromUtf8(line) + "\r\n";
    files.files["tovak.hlp"] = bytes;
  }

  // The editor on `text` (lines joined with CR LF), waiting for its first
  // key, the cursor at `cursor`.
  void edit(std::string_view text, CursorPlace cursor = {}) {
    openFile("PROGRAM.TVX", text, cursor);
    editor->enterAt(Resume::kLoadingPoint);
    play();
  }

  HelpViewer& viewer() {
    if (!help) {
      HelpFilePlaces places{{&files}};
      places.places.insert(places.places.end(), furtherPlaces.begin(), furtherPlaces.end());
      help = std::make_unique<HelpViewer>(ui, *editor, places, table, files, clock);
    }
    return *help;
  }

  // Runs `call` with the help; true when it ended with the keys it had,
  // false when it was left waiting for one more.
  template <typename Call>
  bool ran(Call call) {
    try {
      call(viewer());
      return true;
    } catch (const FakeConsole::ScriptExhausted&) {
      return false;
    }
  }
  bool topic(char letter) {
    return ran([letter](HelpViewer& v) { v.showHelpTopic(static_cast<std::uint8_t>(letter)); });
  }
  bool f1() {
    return ran([this](HelpViewer& v) { wordHelp = v.helpForWord(); });
  }

  void keys(std::string_view typed) { console.text(typed); }
  std::string status() { return row(25, 2, 77); }
  // The status line's file error, or empty; the help's screen is drawn with
  // the Czech mode off, so without accents.
  std::string fileError() {
    const std::string prefix = shown("chybný soubor TOVAK.HLP: ");
    std::string message = row(25, 2, 72);
    while (!message.empty() && message.back() == ' ') message.pop_back();
    return message.starts_with(prefix) ? message.substr(prefix.size()) : std::string();
  }
  // A UTF-8 text as the screen shows it with the Czech mode off.
  static std::string shown(std::string_view text) {
    std::string bytes = cp852::fromUtf8(text);
    for (char& ch : bytes) ch = static_cast<char>(foldAccent(static_cast<std::uint8_t>(ch)));
    return bytes;
  }

  // Where the help file is looked for after the current directory.
  std::vector<Files*> furtherPlaces;
  std::unique_ptr<HelpViewer> help;
  HelpViewer::WordHelp wordHelp = HelpViewer::WordHelp::kShown;
};
