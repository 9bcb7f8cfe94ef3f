/*
 * Walks a loaded help topic statement by statement and carries out its commands on the screen.
 * Each turn of the run loop reads one statement, splits it into command_ and calls the handler for
 * its letter, whose Next value tells whether to read on, go to jumpTo_ or stop. Key and menu
 * commands leave their result in helpChoice, which a later choose command compares with its key
 * list to pick a jump. Variables, choice and labels live in the caller's HelpState and so outlast
 * a run; the labels must have been scanned from the same topic, because a jump counts statements
 * in it.
 */
#include "help/help_script.h"

#include <algorithm>
#include <string>

#include "platform/cp852.h"
#include "platform/key_codes.h"
#include "platform/text.h"
#include "ui/input_fields.h"
#include "ui/pull_down_menu.h"
#include "ui/text_output.h"
#include "ui/windows.h"

namespace {

constexpr std::string_view kFileErrorText = "chybný soubor TOVAK.HLP: "_cp852;
constexpr std::size_t kFileErrorDetail = 40;
constexpr std::size_t kPrintLineLimit = 249;
// Room for 65535, the greatest value a number variable can hold.
constexpr int kInputWidth = 5;
// A script that runs this many statements without waiting for a key loops:
// no page of a help takes a hundredth of it.
constexpr int kStatementsWithoutKey = 20000;
// A window's frame lies one cell outside it and must keep off the status line.
constexpr int kWindowLeft = 2;
// With x2 at 79 the frame's right side falls in column 80; with y2 at 23 its lower side falls in
// row 24.
constexpr int kWindowRight = 79;
constexpr int kWindowTop = 2;
constexpr int kWindowBottom = 23;

// What a command leaves the script to do next.
enum class Next { kStatement, kJump, kEnd, kFileError };

// Serves one run. It holds references to the caller's state and services and a view of the topic,
// so all of them must outlive run().
class Interpreter {
 public:
  Interpreter(UiContext& ui, std::string_view topic, HelpState& state, HelpServices& services)
      : ui_(ui), topic_(topic), state_(state), services_(services) {}

  // Returns nothing at a normal end, otherwise the failing statement's text after its letter. The
  // position is already past the statement when its handler starts, so kStatement simply continues
  // there; print alone moves it further, past its text.
  std::optional<ShortStr> run(std::uint16_t position) {
    int sinceKey = 0;
    for (;;) {
      const HelpStatement statement = readStatement(topic_, position);
      if (statement.text.empty()) return std::nullopt;
      position = statement.next;
      const char letter = statement.text[0];
      // These bypass the count below. They cannot loop by themselves, since only a jump moves the
      // position backwards and a jump is counted.
      if (letter == 'j' || letter == '\'' || letter == '`') continue;
      command_ = parseCommand(statement.text.view());
      keyRead_ = false;
      switch (carryOut(statement, position)) {
        case Next::kStatement:
          break;
        case Next::kJump:
          position = jumpTo_;
          break;
        case Next::kEnd:
          return std::nullopt;
        case Next::kFileError:
          return command_.items;
      }
      // A command that waited for a key restarts the count, so a script that loops around a key
      // read may run for as long as the user likes.
      sinceKey = keyRead_ ? 0 : sinceKey + 1;
      if (sinceKey > kStatementsWithoutKey) return command_.items;
    }
  }

 private:
  std::uint16_t arg(int k) const { return command_.helpArgs[static_cast<std::size_t>(k)]; }
  const ShortStr& field(int k) const { return command_.helpFields[static_cast<std::size_t>(k)]; }
  // The target is the offset after the label statement. An unknown label gives 0, which starts the
  // topic again.
  Next jump(std::uint16_t label) {
    jumpTo_ = gotoLabel(topic_, state_.helpLabels, label);
    return Next::kJump;
  }
  // Handlers that wait inside another routine (menu, field editor, label chooser) do not come
  // through here and must set keyRead_ themselves, or their waiting would count as running on.
  std::uint8_t readKey() {
    keyRead_ = true;
    return ui_.console.readKey();
  }

  Next carryOut(const HelpStatement& statement, std::uint16_t& position) {
    switch (command_.letter) {
      case 'w':
        return openWindow();
      case 'p':
        return print(statement, position);
      case 'b':
        return button();
      case 'r':
        return readChoice();
      case 'f':
        return choose();
      case 'g':
        return jump(arg(0));
      case 'n':
        keyRead_ = true;
        state_.helpChoice = pullDownMenu(ui_, arg(0), arg(1), field(2), field(3), state_.menuSelection);
        return Next::kStatement;
      case 'l':
        return setVariable();
      case 'i':
        return input();
      case 'v':
        return showVariable();
      case 'a':
        return chooseLabel();
      default:
        return Next::kStatement;
    }
  }

  // The corners are checked before anything is drawn, so a rejected window leaves the screen as it
  // was.
  Next openWindow() {
    const int x1 = arg(0), y1 = arg(1), x2 = arg(2), y2 = arg(3);
    if (x1 < kWindowLeft || y1 < kWindowTop || x2 > kWindowRight || y2 > kWindowBottom || x1 > x2 || y1 > y2) {
      return Next::kFileError;
    }
    openFramedWindow(ui_, x1, y1, x2, y2, field(4));
    return Next::kStatement;
  }

  // The text from after the statement's second comma to the next "■", one
  // topic line to a screen line.
  Next print(const HelpStatement& statement, std::uint16_t& position) {
    // The statement text stops at the first ":" or line end, but the printed text may run across
    // both. Only the commas are looked for in the statement; the text itself is taken from the
    // topic. For "p 3,4,Hi" starting at offset 10 the second comma is at 5, so the text begins at
    // 16.
    const std::size_t firstComma = statement.text.find(',');
    const std::size_t secondComma =
        firstComma == std::string::npos ? std::string::npos : statement.text.find(',', firstComma + 1);
    if (secondComma == std::string::npos) return Next::kFileError;
    const std::size_t textStart = statement.start + secondComma + 1;
    const std::size_t textEnd = topic_.find(kHelpTextEnd, textStart);
    if (textEnd == std::string_view::npos) return Next::kFileError;

    Screen& screen = ui_.screen();
    screen.gotoXY(arg(0), arg(1));
    const std::size_t marker = state_.helpMarker;
    int cursorRow = 1;
    int cursorColumn = 1;
    for (std::size_t lineStart = textStart;;) {
      const std::size_t lineEnd = std::min(topic_.find('\r', lineStart), textEnd);
      // The length is that of the stored line, marks included. Lines before an overlong one are
      // already on the screen when the error is returned.
      if (lineEnd - lineStart > kPrintLineLimit) return Next::kFileError;
      writeTextNoMarks(ui_, topic_.substr(lineStart, lineEnd - lineStart));
      screen.newLine();
      // The marker is the mark's offset plus 2. With a line starting at 100 and the mark at 105 it
      // is 107: the column becomes 7, then 6, where the word's first letter stands once the mark
      // is left out. Each line ending before the marker moves the row down by one, counted from
      // the text's first line and not from the command's y.
      if (marker != 0) {
        if (lineEnd < marker) {
          ++cursorRow;
        } else if (marker >= lineStart) {
          // The column of the marker's 1-based place less one, and less one
          // more beyond the first column: the mark before the word is not
          // shown.
          int column = static_cast<int>(marker - lineStart);
          if (column > 1) --column;
          cursorColumn = std::max(column, 1);
        }
      }
      if (lineEnd == textEnd) break;
      lineStart = lineEnd + 1;
    }
    screen.gotoXY(cursorColumn, cursorRow);
    // The cast loses nothing, as a loaded topic has at most 40000 bytes.
    position = static_cast<std::uint16_t>(textEnd + 1);
    if (position < topic_.size() && topic_[position] == '\r') ++position;
    return Next::kStatement;
  }

  Next button() {
    Screen& screen = ui_.screen();
    const std::uint8_t background = screen.background();
    // Restores the window's background after writing, so the button's colour does not spread to
    // later output, and puts the cursor back on the button's first character.
    const auto draw = [&](std::uint8_t colour) {
      screen.gotoXY(arg(0), arg(1));
      screen.setBackground(colour);
      writeText(ui_, field(2));
      screen.setBackground(background);
      screen.gotoXY(arg(0), arg(1));
    };
    draw(kCyan);
    // The button is brown while it waits and cyan once a key has come; keys other than those below
    // just repeat the wait.
    for (;;) {
      draw(kBrown);
      const std::uint8_t key = readKey();
      draw(kCyan);
      switch (key) {
        case key::kEnter:
          return jump(arg(3));
        case key::kEsc:
          return Next::kEnd;
        case key::kTab:
        case 0:  // the scan code stays for the next command
          return Next::kStatement;
        default:
          break;
      }
    }
  }

  Next readChoice() {
    // With a marker set, the cursor has to stay on the word where print left it.
    if (state_.helpMarker == 0) parkCursor(ui_);
    const std::uint8_t key = readKey();
    if (key == key::kEsc) return Next::kEnd;
    // Tab and the forward keys give 2, the backward keys 1, so a script can turn pages with "f
    // #1,j10,#2,j20" whichever key was used.
    if (key == key::kTab) {
      state_.helpChoice = 2;
    } else if (key != 0) {
      state_.helpChoice = key;
    } else {
      switch (const std::uint8_t code = ui_.console.readKey()) {
        case scan::kLeft:
        case scan::kShiftTab:
        case scan::kUp:
        case scan::kPgUp:
          state_.helpChoice = 1;
          break;
        case scan::kRight:
        case scan::kDown:
        case scan::kPgDn:
          state_.helpChoice = 2;
          break;
        default:
          // The bare scan code is stored, so the script cannot tell it from a character with the
          // same number.
          state_.helpChoice = code;
          break;
      }
    }
    return Next::kStatement;
  }

  // Key and label pairs; "#13" is the character 13.
  Next choose() {
    // Six fields make three pairs at most. A single character stands for itself, so "1" matches
    // the digit key (49) while "#1" matches the choice 1. Missing fields read "0", which is no
    // label, and their pairs are passed over.
    for (int k = 0; k + 1 < kHelpFields; k += 2) {
      const ShortStr& key = field(k);
      const ShortStr& label = field(k + 1);
      const bool code = key.size() > 1 && key[0] == '#';
      if ((key.size() != 1 && !code) || label.empty() || label[0] != 'j') continue;
      const std::uint8_t ch = code ? static_cast<std::uint8_t>(textToWord(key.view(), 2)) : key.byte(0);
      if (ch == state_.helpChoice) return jump(arg(k + 1));
    }
    return Next::kStatement;
  }

  Next setVariable() {
    const std::uint16_t variable = arg(0);
    // Numbers 0 to 3 index helpNumbers directly; 4 and 5 become 0 and 1 in helpTexts. The field is
    // at most 16 characters, well within a text variable's 40.
    if (variable <= 3) {
      state_.helpNumbers[variable] = arg(1);
    } else if (variable <= 5) {
      state_.helpTexts[variable - 4u] = field(1);
    } else {
      return Next::kFileError;
    }
    return Next::kStatement;
  }

  Next input() {
    const std::uint16_t variable = arg(2);
    if (variable > 5) return Next::kFileError;
    keyRead_ = true;
    // Set up outside the loop, so an entry that is refused stays in the field for correction. The
    // variable changes only when an entry is accepted; Esc leaves it alone.
    ShortStr text = variable <= 3 ? wordToText(state_.helpNumbers[variable]) : state_.helpTexts[variable - 4u];
    for (;;) {
      const std::uint8_t key = editLineField(ui_, arg(0), arg(1), kInputWidth, text);
      if (key == field_key::kEsc) return Next::kEnd;
      if (key == field_key::kUp || key == field_key::kDown) continue;
      if (variable >= 4) {
        state_.helpTexts[variable - 4u] = text.substr(0, HelpState::kTextLength);
        return Next::kStatement;
      }
      // Fields 3 and 4 are the inclusive bounds. An entry without a value, or outside them, brings
      // the field back.
      const std::optional<std::uint16_t> value = services_.evaluate(text.view());
      if (value && *value >= arg(3) && *value <= arg(4)) {
        state_.helpNumbers[variable] = *value;
        return Next::kStatement;
      }
    }
  }

  Next showVariable() {
    const std::uint16_t variable = arg(2);
    if (variable > 5) return Next::kFileError;
    ui_.screen().gotoXY(arg(0), arg(1));
    writeText(ui_, variable <= 3 ? wordToText(state_.helpNumbers[variable]) : state_.helpTexts[variable - 4u]);
    return Next::kStatement;
  }

  Next chooseLabel() {
    // Here 0 and 1 index helpTexts directly; the other commands know the same two texts as
    // variables 4 and 5.
    const std::uint16_t variable = arg(2);
    if (variable > 1) return Next::kFileError;
    keyRead_ = true;
    ShortStr& text = state_.helpTexts[variable];
    for (;;) {
      // The chooser works on a copy, so Esc keeps the stored name and any unlisted key opens the
      // chooser on it again.
      ShortStr name = text;
      const std::optional<std::uint8_t> key = services_.chooseLabel(arg(0), arg(1), name);
      if (!key) return Next::kFileError;
      switch (*key) {
        case key::kEnter:
        case key::kTab:
        case scan::kShiftTab:
          text = name.substr(0, HelpState::kTextLength);
          return Next::kStatement;
        case key::kEsc:
          return Next::kEnd;
        default:
          break;
      }
    }
  }

  UiContext& ui_;
  std::string_view topic_;
  HelpState& state_;
  HelpServices& services_;
  HelpCommand command_;
  // Meaningful only right after a handler has returned kJump.
  std::uint16_t jumpTo_ = 0;
  bool keyRead_ = false;
};

}  // namespace

void showHelpFileError(UiContext& ui, std::string_view detail) {
  // A window opened by the script may still be current, so the full screen is restored before the
  // message is written.
  fullScreenWindow(ui);
  showErrorLine(ui, std::string(kFileErrorText) + std::string(detail.substr(0, kFileErrorDetail)));
}

std::optional<ShortStr> runHelpScript(UiContext& ui, std::string_view topic, HelpState& state, HelpServices& services,
                                      std::uint16_t position) {
  return Interpreter(ui, topic, state, services).run(position);
}
