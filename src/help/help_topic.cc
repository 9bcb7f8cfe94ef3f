/*
 * Loads one topic of the help file into a flat text and cuts that text into statements, labels and
 * commands. readHelpTopic fills the text once; scanLabels then numbers its statements, and
 * gotoLabel finds a label by counting them again from the start. Both step with passStatement, so
 * their numbering agrees, and labels are valid only for the text they were scanned from. Offsets
 * are 16-bit, which the topic's 40000-byte limit allows.
 */
#include "help/help_topic.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/file_lines.h"
#include "platform/text.h"

namespace {

constexpr char kCr = '\r';

bool isSeparator(char ch) { return ch == kCr || ch == ':' || ch == kHelpTextEnd; }
bool isSpace(char ch) { return ch == ' ' || ch == '\t' || ch == kCr; }

// Stops at the topic's end, so a position there stays there and reads as an empty statement.
std::uint16_t skipSpaces(std::string_view topic, std::uint16_t pos) {
  while (pos < topic.size() && isSpace(topic[pos])) ++pos;
  return pos;
}

// The first place that has a readable help file. Without one, the reason
// is that of the first file that could not be read, otherwise that of the
// first place's missing one.
std::unique_ptr<FileReader> openHelpFile(const HelpFilePlaces& files, TopicLoad& load) {
  std::string reason;
  bool unreadable = false;
  for (Files* place : files.places) {
    ReadResult result;
    if (std::unique_ptr<FileReader> reader = place->open(kHelpFileName, result)) return reader;
    if (result.status == ReadResult::Status::kFailed && !unreadable) {
      reason = result.error;
      unreadable = true;
    } else if (reason.empty()) {
      reason = result.error;
    }
  }
  // The file name stands in as the reason when there are no places or none gave a message.
  load = {TopicLoad::Status::kNoFile, reason.empty() ? std::string(kHelpFileName) : reason};
  return nullptr;
}

bool startsTopic(std::string_view line) { return line.size() >= 2 && line[0] == kHelpTextEnd && line[1] == '-'; }

}  // namespace

// A failure partway leaves the lines read so far in the topic, so the caller must go by the
// returned status.
TopicLoad readHelpTopic(const HelpFilePlaces& files, char letter, std::string& topic) {
  topic.clear();
  TopicLoad load;
  std::unique_ptr<FileReader> reader = openHelpFile(files, load);
  if (!reader) return load;
  FileLineReader lines(std::move(reader));
  ShortStr line;
  bool inTopic = false;
  while (topic.size() < kHelpTopicCapacity) {
    switch (lines.next(line)) {
      case FileLineReader::Status::kLine:
        break;
      case FileLineReader::Status::kEnd:
        return topic.empty() ? TopicLoad{TopicLoad::Status::kNoTopic, {}} : load;
      case FileLineReader::Status::kTooLong:
        return {TopicLoad::Status::kLongLine, {}};
      case FileLineReader::Status::kFailed:
        return {TopicLoad::Status::kBadFile, lines.error()};
    }
    std::string_view text = line.view();
    if (!inTopic) {
      // The header line only switches storing on and is not itself stored.
      inTopic = startsTopic(text) && text.size() >= 3 && text[2] == letter;
      continue;
    }
    if (startsTopic(text)) break;
    // A single quote begins a remark; the quote itself stays.
    if (const std::size_t quote = text.find('\''); quote != std::string_view::npos) text = text.substr(0, quote + 1);
    // A topic that is too long is cut without an error. With 39998 bytes stored, a five-character
    // line adds its first 2 and gets no CR, and the loop ends.
    topic.append(text.substr(0, kHelpTopicCapacity - topic.size()));
    if (topic.size() < kHelpTopicCapacity) topic.push_back(kCr);
  }
  return topic.empty() ? TopicLoad{TopicLoad::Status::kNoTopic, {}} : load;
}

// For "g j5:r" at 0 the text is "g j5" and next is 5. Line ends are skipped first, so blank lines
// do not end a script, but a second ":" or a stray "■" gives an empty text, which does.
HelpStatement readStatement(std::string_view topic, std::uint16_t pos) {
  HelpStatement statement;
  pos = skipSpaces(topic, pos);
  statement.start = pos;
  std::uint16_t end = pos;
  while (end < topic.size() && !isSeparator(topic[end])) ++end;
  statement.text = ShortStr(topic.substr(pos, end - pos));
  statement.next = static_cast<std::uint16_t>(std::min<std::size_t>(end + 1, topic.size()));
  return statement;
}

// A print statement is passed up to its "■", since a ":" or line end inside its text would
// otherwise split it into false statements and shift the numbers of all later labels.
std::uint16_t passStatement(std::string_view topic, std::uint16_t pos, bool& counted, bool& empty) {
  const HelpStatement statement = readStatement(topic, pos);
  empty = statement.text.empty();
  counted = !empty && statement.text[0] != 'p';
  if (empty || counted) return statement.next;
  const std::size_t end = topic.find(kHelpTextEnd, statement.start);
  return static_cast<std::uint16_t>(end == std::string_view::npos ? topic.size() : end + 1);
}

HelpLabels scanLabels(std::string_view topic) {
  HelpLabels labels;
  std::uint16_t pos = 0;
  int number = 0;
  for (;;) {
    const std::uint16_t start = pos;
    bool counted = false;
    bool empty = false;
    pos = passStatement(topic, pos, counted, empty);
    if (empty) return labels;
    if (!counted) continue;
    // Labels and remarks are numbered too. In "w 2,2,9,9,x:p 1,1,hi■j7:r" the window is 1, the
    // print has no number and j7 is 2.
    ++number;
    const HelpStatement statement = readStatement(topic, start);
    // Past either limit the scan runs on to the end but keeps nothing more, so the number always
    // fits its byte.
    if (statement.text[0] != 'j' || number > HelpLabels::kLastStatement || labels.count == HelpLabels::kCapacity) {
      continue;
    }
    labels.entries[labels.count++] = {textToWord(statement.text.view(), 2), static_cast<std::uint8_t>(number)};
  }
}

// When a label occurs twice, the first one wins. In the example above, label 7 has count 2: the
// window and j7 use it up, and the offset returned is that of "r".
std::uint16_t gotoLabel(std::string_view topic, const HelpLabels& labels, std::uint16_t label) {
  int statements = 0;
  for (std::size_t k = 0; k < labels.count; ++k) {
    if (labels.entries[k].label == label) {
      statements = labels.entries[k].statement;
      break;
    }
  }
  std::uint16_t pos = 0;
  while (statements > 0) {
    bool counted = false;
    bool empty = false;
    pos = passStatement(topic, pos, counted, empty);
    if (empty) break;
    if (counted) --statements;
  }
  return pos;
}

HelpCommand parseCommand(std::string_view statement) {
  HelpCommand command;
  if (statement.empty()) return command;
  command.letter = statement[0];
  std::string_view items = statement.substr(1);
  if (!items.empty() && items[0] == ' ') items.remove_prefix(1);
  command.items = ShortStr(items);
  // For "b 3,4,OK,j12" field 3 is the text "j12" and the number 12, so jumps can use helpArgs
  // directly.
  for (int k = 0; k < kHelpFields; ++k) {
    ShortStr field = listField(items, "0", k);
    field.resize(std::min(field.size(), kHelpFieldLength));
    const std::string_view number = !field.empty() && field[0] == 'j' ? field.view().substr(1) : field.view();
    command.helpArgs[static_cast<std::size_t>(k)] = textToWord(number, 1);
    // The number is read before this move because it is a view into the field's characters.
    command.helpFields[static_cast<std::size_t>(k)] = std::move(field);
  }
  return command;
}
