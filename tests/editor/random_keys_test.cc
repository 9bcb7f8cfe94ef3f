// Thousands of random keys on the editor, with the text buffer's and the
// view's invariants checked before every key is read: the text within 40000
// bytes, the line count matching its line breaks, the cursor line's offset
// and copy matching the text, the cursor on an existing, visible line.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "compiler/names/instruction_table.h"
#include "config/config.h"
#include "editor/editor.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/fake_console.h"
#include "platform/testing/memory_files.h"

namespace {

// Passes everything to the scripted console, and runs a check whenever the
// program is about to read a key.
class CheckedConsole : public Console {
 public:
  explicit CheckedConsole(FakeConsole& inner) : inner_(inner) {}
  std::function<void()> beforeKey;

  Screen& screen() override { return inner_.screen(); }
  bool keyPressed() override { return inner_.keyPressed(); }
  std::uint8_t readKey() override {
    if (beforeKey) beforeKey();
    return inner_.readKey();
  }
  std::uint8_t shiftState() override { return inner_.shiftState(); }
  bool lastKeyFromKeypad() override { return inner_.lastKeyFromKeypad(); }
  void waitForInput(int timeoutMs) override { inner_.waitForInput(timeoutMs); }
  void present() override { inner_.present(); }

 private:
  FakeConsole& inner_;
};

// A random key as a user of the editor would press it; dialogs that take
// keys as their own input (F7, Ctrl+F) are left out.
void queueRandomKey(FakeConsole& console, std::mt19937& random) {
  static constexpr std::uint8_t kMoves[] = {75, 77, 71, 79, 115, 116, 80, 72, 81, 73, 117, 119, 118, 132};
  static constexpr std::uint8_t kOtherKeys[] = {83, 6, 61, 66};  // Delete, delete block, F3, F8
  const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const int kind = pick(100);
  if (kind < 35) {
    static constexpr std::string_view kTyped = "abcXYZ 019'\"=(),:*\t";
    console.key(static_cast<std::uint8_t>(kTyped[static_cast<std::size_t>(pick(kTyped.size()))]));
  } else if (kind < 40) {
    console.key(13);
  } else if (kind < 47) {
    console.key(8);
  } else if (kind < 75) {
    const std::uint8_t flags = pick(3) == 0 ? shift::kLeftShift : 0;
    console.extended(kMoves[pick(std::size(kMoves))], flags);
  } else if (kind < 80) {
    console.extended(kOtherKeys[pick(std::size(kOtherKeys))]);
  } else if (kind < 84) {
    console.key(3, shift::kCtrl);
  } else if (kind < 87) {
    console.key(24, shift::kCtrl);
  } else if (kind < 92) {
    console.key(22, shift::kCtrl);
  } else if (kind < 94) {
    console.extended(4, shift::kCtrl);
  } else if (kind < 96) {
    console.extended(5, shift::kLeftShift);
  } else if (kind < 97) {
    console.key(27);
  } else if (kind < 98) {
    console.extended(67);  // compile
  } else if (kind < 99) {
    console.modifiers(shift::kAlt);  // Alt alone: the File menu
    console.modifiers(0);
  } else {
    console.extended(46, shift::kAlt);  // Alt+C: the other layout
  }
}

void expectConsistent(Editor& editor, long keyNumber) {
  const TextBuffer& buffer = editor.buffer();
  const EditorView& view = editor.view();
  ASSERT_LE(buffer.textLength(), TextBuffer::kCapacity) << "key " << keyNumber;
  const std::string_view text = buffer.text();
  ASSERT_EQ(buffer.lineCount(), 1 + std::count(text.begin(), text.end(), '\r')) << "key " << keyNumber;
  ASSERT_LT(view.cursorLine, buffer.lineCount()) << "key " << keyNumber;
  ASSERT_LE(view.topLine, view.cursorLine) << "key " << keyNumber;
  ASSERT_LT(view.cursorLine, view.topLine + kTextRows) << "key " << keyNumber;
  ASSERT_EQ(view.topOffset, buffer.lineOffset(0, view.topLine)) << "key " << keyNumber;
  ASSERT_EQ(buffer.lineStart(), buffer.lineOffset(0, view.cursorLine)) << "key " << keyNumber;
  // A line longer than the 255 characters taken out for editing keeps its
  // tail in the text, behind the part being edited.
  std::uint16_t pos = buffer.lineStart();
  const ShortStr stored = buffer.readLine(pos);
  if (stored.size() < ShortStr::kCapacity) {
    ASSERT_EQ(buffer.bufferLine(), stored) << "key " << keyNumber;
  } else {
    ASSERT_EQ(buffer.bufferLine(), stored.substr(0, buffer.bufferLine().size())) << "key " << keyNumber;
  }
  ASSERT_LE(buffer.editLine().size(), ShortStr::kCapacity) << "key " << keyNumber;
  ASSERT_LE(view.cursorColumn, buffer.editLine().size()) << "key " << keyNumber;
  ASSERT_LE(view.selectionEnd, buffer.textLength()) << "key " << keyNumber;
  ASSERT_EQ(view.horizontalScroll % 10, 0) << "key " << keyNumber;
  ASSERT_LT(view.cursorScreenColumn - view.horizontalScroll, 79) << "key " << keyNumber;
}

void playRandomKeys(std::string_view startText, unsigned seed, int keys) {
  FakeClock clock;
  FakeConsole fake(&clock);
  CheckedConsole console(fake);
  MemoryFiles files;
  files.files["RANDOM.TVX"] = std::string(startText);
  Config config;
  config.czechInput = false;
  RecentFiles recent;
  recent.current().name = "RANDOM.TVX  ";
  const InstructionTable table;
  // The toolkit shows the editor's status line, so it is built after it.
  struct EditorOnToolkit {
    EditorOnToolkit(Console& console, Files& files, Clock& clock, Config& config, RecentFiles& recent,
                    const InstructionTable& table)
        : editor(console, ui, files, clock, config, recent, table),
          ui(console, config.czechInput, editor.statusLine()) {}
    Editor editor;
    UiContext ui;
  };
  auto session = std::make_unique<EditorOnToolkit>(console, files, clock, config, recent, table);
  Editor* editor = &session->editor;

  std::mt19937 random(seed);
  for (int i = 0; i < keys; ++i) queueRandomKey(fake, random);
  long keyNumber = 0;
  console.beforeKey = [&] {
    expectConsistent(*editor, keyNumber++);
    // The first broken invariant ends the run; the rest would only repeat it.
    if (::testing::Test::HasFatalFailure()) throw FakeConsole::ScriptExhausted{};
  };
  for (;;) {
    try {
      editor->run();
      // As the application does until its menus and tools exist.
      editor->enterAt(Resume::kReturnToEditor);
    } catch (const FakeConsole::ScriptExhausted&) {
      break;
    }
  }
  if (!::testing::Test::HasFatalFailure()) {
    EXPECT_TRUE(fake.scriptEmpty());
  }
}

TEST(RandomKeysTest, ASmallTextStaysConsistent) {
  playRandomKeys("GOTO LOOP\r\nLOOP: X=1 ' note\r\n\r\n\tA=B+1\r\n", 20261222, 6000);
}

TEST(RandomKeysTest, ATextNearTheBufferLimitStaysConsistent) {
  std::string text;
  while (text.size() < 39000) text += "X=1 : GOTO LOOP ' a line of some length\r\n";
  playRandomKeys(text, 7, 4000);
}

}  // namespace
