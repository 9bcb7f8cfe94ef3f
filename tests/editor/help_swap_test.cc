/*
 * Checks that the editor can hand its text buffer to the help and get the text back unchanged. The
 * fixture opens one file, and the tests swap its text out, overwrite the buffer as the help would,
 * then return either through the editor's resume path or by a direct swap in. A failed write and a
 * repeated swap are covered too.
 */
#include "editor/help_swap.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp852.h"
#include "tests/editor/editor_fixture.h"

namespace {

class HelpSwapTest : public ::testing::Test, public EditorFixture {
 protected:
  // A text that no file gives back: a bell inside, an empty last line.
  void SetUp() override {
    openFile("A.TVX", "one\r\ntw\ao\r\nthree\r\n\r\n", {2, 1, 0});
    play();
  }
  // What the help does to the buffer while it holds it.
  void useForHelp() {
    buffer().replaceText("hne");
    buffer().markSaved();
    buffer().markCompiled();
  }
};

TEST_F(HelpSwapTest, TheTextComesBackExactlyAsItWasAndItsFileGoes) {
  for (bool modified : {false, true}) {
    // The second pass runs on the buffer the first one restored, now marked as changed.
    if (modified) buffer().markChanged();
    const std::string text(buffer().text());
    const TextBuffer before = buffer();
    const EditorView view = editor->view();
    ASSERT_TRUE(editor->swapOutForHelp());
    EXPECT_TRUE(editor->view().helpActive);
    // The bell is saved as a blank and the empty last line is dropped, so rereading this file
    // alone could not pass the text comparison below.
    EXPECT_EQ(files.files.at("tovak__.tmp"), "one\r\ntw o\r\nthree\r\n") << "the text as a save writes it";
    useForHelp();
    editor->view().cursorLine = 9;

    // The editor's way back from a tool puts it back.
    editor->enterAt(Resume::kReturnToEditor);
    play();
    EXPECT_EQ(buffer().text(), text);
    EXPECT_EQ(buffer().modified(), modified);
    EXPECT_EQ(buffer().needsCompile(), before.needsCompile());
    EXPECT_EQ(buffer().lineCount(), before.lineCount());
    EXPECT_EQ(editor->view().cursorLine, view.cursorLine);
    EXPECT_EQ(editor->view().cursorColumn, view.cursorColumn);
    EXPECT_EQ(editor->view().topLine, view.topLine);
    EXPECT_FALSE(editor->view().helpActive);
    EXPECT_EQ(files.files.count("tovak__.tmp"), 0u);
    EXPECT_EQ(row(3, 1, 4), "tw o") << "the text is drawn again";
  }
}

TEST_F(HelpSwapTest, ATextThatCannotBeSetAsideStaysWithAMessage) {
  const std::string text(buffer().text());
  files.failWritesOf["tovak__.tmp"] = "No space left on device";
  EXPECT_FALSE(editor->swapOutForHelp());
  EXPECT_FALSE(editor->view().helpActive);
  EXPECT_EQ(buffer().text(), text);
  EXPECT_EQ(row(25, 2, 60), "NAPOVEDU NELZE OTEVRIT: tovak__.tmp: No space left on device");
  EXPECT_TRUE(editor->view().statusMsgShown);
}

TEST_F(HelpSwapTest, ASecondSwapKeepsTheFirstText) {
  const std::string text(buffer().text());
  ASSERT_TRUE(editor->swapOutForHelp());
  useForHelp();
  ASSERT_TRUE(editor->swapOutForHelp());
  // The second swap succeeds without writing; storing the help's text now would overwrite the
  // first one.
  EXPECT_EQ(files.writes.size(), 1u);
  editor->swapInAfterHelp();
  EXPECT_EQ(buffer().text(), text);
  // With nothing swapped out any more, this call must change nothing.
  editor->swapInAfterHelp();
  EXPECT_EQ(buffer().text(), text);
}

}  // namespace
