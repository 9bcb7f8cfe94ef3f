// The help file the program ships, run by the real viewer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/names/names.h"
#include "help/help_script.h"
#include "help/help_topic.h"
#include "platform/disk_files.h"
#include "tests/help/help_fixture.h"

namespace {

class HelpFileTest : public ::testing::Test, public HelpFixture {
 protected:
  // The help file of the build, which the current directory does not have.
  HelpFileTest() : build(TOVAK_BUILD_DIR) { furtherPlaces = {&build}; }
  // The viewer is built from `*editor`, so a text has to be open before the first `topic` or `f1`.
  void SetUp() override { edit("X=1\r\n"); }

  // A failed read is only recorded, so the caller goes on with whatever text came back.
  std::string topicText(char letter) {
    std::string text;
    EXPECT_TRUE(readHelpTopic({{&build}}, letter, text)) << letter;
    return text;
  }
  // The page on the screen, rows 2 to 23.
  std::string page() {
    // A line end follows each row, so a word cannot be found across the seam of two rows.
    std::string shown;
    for (int r = 2; r <= 23; ++r) shown += row(r) + "\n";
    return shown;
  }

  DiskFiles build;
};

// The script's services for a page run on its own.
struct NoServices : HelpServices {
  // An expression gets no value, and the chooser answers 27, the character code of Esc, so a page
  // runs without an evaluator or a list of labels.
  std::optional<std::uint16_t> evaluate(std::string_view) override { return std::nullopt; }
  std::optional<std::uint8_t> chooseLabel(int, int, ShortStr&) override { return 27; }
};

// The labels that the topic's statements jump to.
std::vector<std::uint16_t> jumpTargets(std::string_view topic) {
  std::vector<std::uint16_t> targets;
  for (std::uint16_t pos = 0;;) {
    const HelpStatement statement = readStatement(topic, pos);
    bool counted = false;
    bool empty = false;
    // `statement.next` would not do here: `readStatement` cuts a print at a colon, so in "p
    // 1,1,a:b" the printed "b" would pass for a statement.
    pos = passStatement(topic, pos, counted, empty);
    if (empty) return targets;
    const HelpCommand command = parseCommand(statement.text.view());
    const auto add = [&](int field) {
      // A missing field reads "0" and fails this check, so "f A,j3" gives the one target 3
      // although the later odd fields are tried too.
      if (command.helpFields[static_cast<std::size_t>(field)].view().starts_with("j")) {
        targets.push_back(command.helpArgs[static_cast<std::size_t>(field)]);
      }
    };
    if (command.letter == 'g') add(0);
    if (command.letter == 'b') add(3);
    if (command.letter == 'f') {
      // Keys and labels alternate: "f A,j3,#13,j4" has its labels in fields 1 and 3.
      for (int k = 1; k < kHelpFields; k += 2) add(k);
    }
  }
}

TEST_F(HelpFileTest, EveryTopicRunsToItsFirstKeyWait) {
  // No keys are queued, so `topic` returns false at the first key wait; true would mean that the
  // script ended before one.
  for (char letter : {'I', 'K', 'E'}) {
    EXPECT_FALSE(topic(letter)) << letter;
    EXPECT_EQ(fileError(), "") << letter;
    EXPECT_EQ(row(2, 1, 3), cp852::fromUtf8("╔══")) << letter;
    editor->swapInAfterHelp();
  }
}

TEST_F(HelpFileTest, EveryJumpGoesToALabelThatIsThereAndItsPageRuns) {
  for (char letter : {'I', 'K', 'E'}) {
    const std::string topic = topicText(letter);
    const std::vector<std::uint16_t> targets = jumpTargets(topic);
    // Without this bound, a walk that found no jumps would let the loop below check nothing and
    // pass.
    EXPECT_GT(targets.size(), 10u) << letter;
    HelpState state;
    state.helpLabels = scanLabels(topic);
    NoServices services;
    for (std::uint16_t label : targets) {
      // `gotoLabel` answers 0 for a label it does not know, and 0 is also the start of the topic,
      // so running on would show the wrong page.
      const std::uint16_t position = gotoLabel(topic, state.helpLabels, label);
      EXPECT_NE(position, 0) << letter << ": label " << label << " is not there";
      console.screen().fullScreenWindow();
      console.screen().write(std::string(80, ' '));
      try {
        // With no keys queued, a page that comes to a key wait throws `ScriptExhausted`, which
        // counts as a good end just like an empty result.
        EXPECT_EQ(runHelpScript(ui, topic, state, services, position), std::nullopt) << letter << " " << label;
      } catch (const FakeConsole::ScriptExhausted&) {
      }
      EXPECT_EQ(fileError(), "") << letter << ": label " << label;
    }
  }
}

TEST_F(HelpFileTest, F1FindsEveryWordOfTheLanguage) {
  std::vector<std::string> words;
  for (int k = 1; k < InstructionTable::kStatementEnd; ++k) words.emplace_back(table.statementForm(k).name);
  for (int k = 0; k < InstructionTable::kTargetEnd; ++k) words.emplace_back(table.targetForm(k).name);
  for (int k = 0; k < InstructionTable::kSourceEnd; ++k) words.emplace_back(table.sourceForm(k).name);
  for (int k = 0; k < InstructionTable::kKeywordCount; ++k) words.emplace_back(table.formName(table.keyword(k)));
  for (const char* word : {"TOVAK-T", "TOVAK-M", "LENBLOCK", "SUMBLOCK", "GETSEC", "GETMIN", "GETHOUR", "GETDAY",
                           "GETMONTH", "GETDW", "GETYEAR", "#8", "@X", "%101", "$FF", "!", "?"}) {
    words.emplace_back(word);
  }
  for (const std::string& word : words) {
    // The word as a program has it, in lower case, the cursor on it.
    std::string line = "  " + word + (word.ends_with("(") ? "1)" : " 1");
    for (char& ch : line) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // Two blanks lead the line and columns count from 0, so 3 is the word's second character; for
    // "!" it is the blank just behind it.
    edit(line + "\r\n", {3, 0, 0});
    EXPECT_FALSE(f1()) << word;
    EXPECT_EQ(wordHelp, HelpViewer::WordHelp::kShown) << word;
    EXPECT_EQ(fileError(), "") << word;
    // "TOVAK-T" is looked for as "TOVAK", and a word that ends with "(" without it.
    std::string shown = word.substr(0, word.find_first_of("(-"));
    // A prefixed number is looked for by its sign alone: "$FF" as "$", "%101" as "%".
    if (shown.size() > 1 && std::string_view("#@%$!?").find(shown[0]) != std::string_view::npos) shown.resize(1);
    EXPECT_NE(page().find(shown), std::string::npos) << word << " is not on its page:\n" << page();
    editor->swapInAfterHelp();
    // `viewer` then builds a new one on the next call, over the editor as `edit` has left it.
    help.reset();
  }
}

}  // namespace
