/*
 * Checks how the text of a help topic is taken from the file and read as a script, with no screen
 * or editor involved. `readHelpTopic` stores the topic's lines with a bare CR at their ends;
 * `scanLabels` numbers its statements and notes the labels, and `gotoLabel` turns a label into a
 * position from which `readStatement` goes on. `parseCommand` then splits one statement into its
 * letter and fields. Positions are offsets into the topic text, so labels are good only for the
 * topic they were scanned from.
 */
#include "help/help_topic.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp852.h"
#include "platform/testing/memory_files.h"

namespace {

class HelpTopicTest : public ::testing::Test {
 protected:
  // Replaces the whole help file on each call, so a test can read several files in turn; `topic`
  // receives the text.
  TopicLoad read(std::string_view utf8, char letter, std::string& topic) {
    files.files["tovak.hlp"] = cp852::fromUtf8(utf8);
    return readHelpTopic({{&files}}, letter, topic);
  }
  MemoryFiles files;
};

// The box in "notes ■-I" does not open its line, so it is no header, while "■-Ixx" is one. The
// quote itself stays, and the empty line is kept as a lone CR.
TEST_F(HelpTopicTest, ATopicIsItsLinesUpToTheNextHeaderEachCutAtItsFirstQuote) {
  std::string topic;
  ASSERT_TRUE(read("notes ■-I\r\n■-Ixx\r\nw 1 'remark, more\r\n\r\np it's\r\n■-K\r\nother\r\n", 'I', topic));
  EXPECT_EQ(topic, "w 1 '\r\r" + cp852::fromUtf8("p it'\r"));
  ASSERT_TRUE(read("■-I\r\na\r\n■-K\r\nb\r\n■-Kc\r\n", 'K', topic));
  EXPECT_EQ(topic, "b\r") << "a topic ends at any header";
  EXPECT_EQ(read("■-I\r\na\r\n", 'i', topic).status, TopicLoad::Status::kNoTopic) << "letters are upper-case";
}

TEST_F(HelpTopicTest, ATopicHoldsAtMost40000BytesOfItsText) {
  const std::string line(99, 'x');  // 100 bytes with its CR
  std::string file = "■-I\r\n";
  for (int k = 0; k < 401; ++k) file += line + "\r\n";
  std::string topic;
  ASSERT_TRUE(read(file, 'I', topic));
  EXPECT_EQ(topic.size(), 40000u);
  EXPECT_EQ(topic.back(), '\r');
  file.insert(file.find('x'), "y");  // one byte more: the last CR is not stored
  ASSERT_TRUE(read(file, 'I', topic));
  EXPECT_EQ(topic.size(), 40000u);
  EXPECT_EQ(topic.back(), 'x');
}

TEST_F(HelpTopicTest, StatementsAreSeparatedByLineEndsColonsAndTheBox) {
  const std::string topic = cp852::fromUtf8("  \t\r j1:w 2,2\r p 1,1,a:b\rc■\rr■g j3::x");
  std::vector<std::string> texts;
  // Blank lines and leading blanks are skipped, but the second colon of "::" yields an empty
  // statement, which ends the loop before "x".
  for (std::uint16_t pos = 0;;) {
    const HelpStatement statement = readStatement(topic, pos);
    if (statement.text.empty()) break;
    texts.push_back(statement.text.str());
    pos = statement.next;
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"j1", "w 2,2", "p 1,1,a", "b", "c", "r", "g j3"}));
}

// Counted are j1, w, j7, r, j0, j9 and g, so j7 is statement 3. The second colon after the blank
// line closes an empty statement, and j8 is not reached.
TEST_F(HelpTopicTest, TheLabelScanCountsStatementsButPrintsAndJumpsCountTheSameWay) {
  const std::string topic = cp852::fromUtf8("j1:w 1:p 1,1,x:y\rj9:z■j7:r:j0:j9:g j7\r\r::j8");
  const HelpLabels labels = scanLabels(topic);
  ASSERT_EQ(labels.count, 4u) << "the empty statement ends the scan";
  EXPECT_EQ(labels.entries[0].label, 1);
  EXPECT_EQ(labels.entries[0].statement, 1);
  EXPECT_EQ(labels.entries[1].label, 7);
  EXPECT_EQ(labels.entries[1].statement, 3) << "the print and the label inside its text are not counted";
  EXPECT_EQ(readStatement(topic, gotoLabel(topic, labels, 7)).text, "r");
  EXPECT_EQ(readStatement(topic, gotoLabel(topic, labels, 9)).text, "g j7") << "the first j9 is printed text";
  EXPECT_EQ(gotoLabel(topic, labels, 4), 0) << "no such label: the topic's start";
}

TEST_F(HelpTopicTest, TheScanKeeps180LabelsOfTheFirst255Statements) {
  std::string topic;
  for (int k = 1; k <= 200; ++k) topic += "j" + std::to_string(k) + ":";
  topic += "x";
  HelpLabels labels = scanLabels(topic);
  EXPECT_EQ(labels.count, 180u);
  EXPECT_EQ(readStatement(topic, gotoLabel(topic, labels, 180)).text, "j181");
  EXPECT_EQ(gotoLabel(topic, labels, 181), 0);

  topic = std::string(300 * 2, ' ');
  for (int k = 0; k < 300; ++k) topic[2 * k + 1] = 'r', topic[2 * k] = ':';
  // The leading colon is dropped, as an empty first statement would end the scan at once. The 300
  // r statements then put j5 at 301.
  topic = topic.substr(1) + ":j5:j6:x";
  labels = scanLabels(topic);
  EXPECT_EQ(labels.count, 0u) << "labels beyond statement 255 are not kept";
}

// Quotes keep the comma inside field 2, and field 3 loses its last four letters. In "jj4" a j is
// left before the digit, so the number is 0.
TEST_F(HelpTopicTest, FieldsAreTextsOfSixteenCharactersAndNumbersAfterOneJ) {
  const HelpCommand command = parseCommand("n 12,j30,'A,B',abcdefghijklmnopqrst,jj4");
  EXPECT_EQ(command.letter, 'n');
  EXPECT_EQ(command.helpFields[2], "A,B");
  EXPECT_EQ(command.helpFields[3], "abcdefghijklmnop");
  EXPECT_EQ(command.helpFields[5], "0") << "a missing field";
  EXPECT_EQ(command.helpArgs[0], 12);
  EXPECT_EQ(command.helpArgs[1], 30);
  EXPECT_EQ(command.helpArgs[4], 0) << "only one j is taken off";
  EXPECT_EQ(parseCommand("g  j5").helpArgs[0], 0) << "one blank after the letter";
  EXPECT_EQ(parseCommand("gj5").helpArgs[0], 5);
}

}  // namespace
