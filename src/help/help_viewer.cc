/*
 * Shows help by running a topic's script over the editor's own text buffer. Both public calls draw
 * the full-screen window, then have loadHelpTopic set the user's text aside, put the topic in its
 * place and reset the script state, so the help marker may be set only afterwards. runFrom then
 * runs the script, which calls back into evaluate and chooseLabel; these two draw on the names of
 * the editor's last compile.
 */
#include "help/help_viewer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "compiler/expr/constants.h"
#include "platform/cp852.h"
#include "platform/key_codes.h"
#include "platform/text.h"
#include "ui/frame.h"
#include "ui/selection_widget.h"
#include "ui/windows.h"

namespace {

constexpr std::string_view kHelpStatus = "ESC: ukončení"_cp852;
constexpr std::string_view kMissingTopic = "chybí téma "_cp852;
constexpr std::string_view kLongLine = "tovak.hlp: řádek delší než 255 znaků"_cp852;
// Looked up alone wherever they begin a word.
constexpr std::string_view kSpecialCharacters = "#@%$!?";

constexpr std::string_view kLabelChooserTitle = "Návěští"_cp852;
constexpr std::uint8_t kLabelChooserWidth = 12;  // columns x to x + 12
constexpr std::uint8_t kLabelChooserRows = 8;
constexpr std::size_t kLabelChooserName = 12;

// The labels of a compile as the label chooser lists them: code and data
// labels but the compiler's own local ones (":1" ...), in lower case, padded
// to 12 characters.
std::vector<ShortStr> labelNames(const NameTable& table) {
  std::vector<ShortStr> names;
  for (int k = NameTable::kFirstUser; k < table.nextFree && k < NameTable::kCapacity; ++k) {
    const NameEntry& entry = table.entries[static_cast<std::size_t>(k)];
    // Entries whose low two type bits are both 0 are left out. The empty test must come before
    // name[0] is read.
    if ((entry.type & 3) == 0 || entry.name.empty() || entry.name[0] == ':') continue;
    ShortStr name = entry.name;
    for (std::size_t i = 0; i < name.size(); ++i) {
      if (name[i] >= 'A' && name[i] <= 'Z') name[i] = static_cast<char>(name[i] - 'A' + 'a');
    }
    // The name "ab" gets ten blanks; a name of 14 characters keeps its full length.
    name.resize(std::max(name.size(), kLabelChooserName), ' ');
    names.push_back(std::move(name));
  }
  return names;
}

// The first place where `word` stands in the topic, compared letter by letter
// in capitals without accents.
std::size_t findWord(std::string_view topic, std::string_view word) {
  const auto same = [](char text, char wanted) {
    // Only the topic's letter is folded, so the word must come in capitals already.
    return upperNoAccent(static_cast<std::uint8_t>(text)) == static_cast<std::uint8_t>(wanted);
  };
  const auto found = std::search(topic.begin(), topic.end(), word.begin(), word.end(), same);
  return found == topic.end() ? std::string_view::npos : static_cast<std::size_t>(found - topic.begin());
}

// Whether a line beginning "j", any character and ":" (a page's label line)
// starts at `pos`.
bool labelLineAt(std::string_view topic, std::size_t pos) {
  // Reads the character before `pos`, so `pos` must be at least 1 and inside the topic.
  return topic[pos - 1] == '\r' && topic[pos] == 'j' && pos + 2 < topic.size() && topic[pos + 2] == ':';
}

}  // namespace

HelpViewer::HelpViewer(UiContext& ui, Editor& editor, HelpFilePlaces places, const InstructionTable& table,
                       Files& files, Clock& clock)
    : ui_(ui), editor_(editor), places_(std::move(places)), table_(table), files_(files), clock_(clock) {}

HelpViewer::~HelpViewer() = default;

void HelpViewer::showHelpTopic(std::uint8_t letter) {
  fullScreenWindow(ui_);
  editor_.drawText();
  if (loadHelpTopic(static_cast<char>(letter)) != Load::kLoaded) return;
  state_.helpMarker = 0;
  runFrom(0);
}

HelpViewer::WordHelp HelpViewer::helpForWord() {
  fullScreenWindow(ui_);
  editor_.drawText();
  // The mark goes first, so size 1 means there is no word at the cursor, and word[1] is the word's
  // first character.
  ShortStr word(std::string_view(&kHelpMark, 1));
  word += editor_.wordAtCursor().view();
  upcaseOutsideQuotes(word);
  if (word.size() == 1) return WordHelp::kHelpMenu;
  if (kSpecialCharacters.find(word[1]) != std::string_view::npos) {
    word.resize(2);
  } else if (word.size() == 2 && (word[1] == 'B' || word[1] == 'W')) {
    word += '(';
  } else if (word.size() == 2) {
    return WordHelp::kHelpMenu;
  }

  for (char letter : {'K', 'I'}) {
    if (loadHelpTopic(letter) != Load::kLoaded) return WordHelp::kShown;
    const std::string_view topic = editor_.buffer().text();
    const std::size_t match = findWord(topic, word.view());
    if (match == std::string_view::npos) continue;
    state_.helpMarker = static_cast<std::uint16_t>(match + 2);
    // From just before the word back to the label line of its page.
    std::size_t start = match > 0 ? match - 1 : 0;
    while (start > 1 && !labelLineAt(topic, start)) --start;
    // With the mark at offset 40 and "j3:" following a CR at offset 24, start goes from 39 down to
    // 25 and the script runs from there. Without a label line the walk stops at 1 and the topic
    // runs from its beginning.
    runFrom(start <= 1 ? 0 : static_cast<std::uint16_t>(start));
    return WordHelp::kShown;
  }
  editor_.swapInAfterHelp();
  return WordHelp::kHelpMenu;
}

HelpViewer::Load HelpViewer::loadHelpTopic(char letter) {
  // Must come before replaceText, which would otherwise overwrite the user's text.
  if (!editor_.swapOutForHelp()) return Load::kNoText;
  const TopicLoad load = readHelpTopic(places_, letter, topic_);
  if (!load) {
    const std::string detail = load.status == TopicLoad::Status::kNoTopic    ? std::string(kMissingTopic) + letter
                               : load.status == TopicLoad::Status::kLongLine ? std::string(kLongLine)
                                                                             : cp852::fromUtf8(load.error);
    showHelpFileError(ui_, detail);
    return Load::kFileError;
  }
  TextBuffer& buffer = editor_.buffer();
  buffer.replaceText(topic_);
  state_ = {};
  // Scanned in the buffer's text, not in topic_, because the script runs over the buffer.
  state_.helpLabels = scanLabels(buffer.text());
  return Load::kLoaded;
}

void HelpViewer::runFrom(std::uint16_t position) {
  fullScreenWindow(ui_);
  showStatusLine(ui_, kHelpStatus);
  const std::optional<ShortStr> fileError = runHelpScript(ui_, editor_.buffer().text(), state_, *this, position);
  // The help's windows may cover the menu bar, which the editor does not draw.
  drawFrame(ui_);
  if (fileError) showHelpFileError(ui_, fileError->view());
}

std::optional<std::uint16_t> HelpViewer::evaluate(std::string_view text) {
  if (!constants_) constants_ = std::make_unique<CompileContext>(table_, files_, clock_, observer_);
  // Taken again on every call, so that labels of a compile made since the context was created are
  // known.
  constants_->names = editor_.lastCompile().names;
  std::string upper(text);
  upcaseOutsideQuotes(upper);
  std::size_t pos = 1;
  OperandKind kind = kMissing;
  const std::uint16_t value = EvalConstOperand(*constants_, upper, pos, kind);
  // A missing operand, or one of another kind, gives no value.
  if (kind != kByte && kind != kWord) return std::nullopt;
  return value;
}

std::optional<std::uint8_t> HelpViewer::chooseLabel(int column, int row, ShortStr& name) {
  // The widget's window and its title row must stand on the screen above
  // the status line.
  if (column < 1 || column + kLabelChooserWidth > Screen::kColumns || row < 2 ||
      row + kLabelChooserRows >= Screen::kRows) {
    // On a screen of 80 columns and 25 rows, column 68 and row 16 are the last that fit.
    return std::nullopt;
  }
  SelectionWidget widget;
  widget.column = static_cast<std::uint8_t>(column);
  widget.row = static_cast<std::uint8_t>(row);
  widget.width = kLabelChooserWidth;
  widget.visibleRows = kLabelChooserRows;
  widget.title = kLabelChooserTitle;
  widget.tabEnds = true;
  return runSelectionWidget(ui_, widget, labelNames(editor_.lastCompile().names.names), name);
}
