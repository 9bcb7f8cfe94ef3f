// A help topic: its text as the viewer loads it from the help file, the
// statements of its script, and its labels.
//
// The help file tovak.hlp is a text file of lines of at most 255 characters.
// Topic X is every line after the header line that begins with "■-X" up to
// the next line that begins with "■-", or to the end of the file; the lines
// before the first header are notes for the help's authors. Each line is cut
// after its first single quote (the quote stays: it begins a remark) and
// stored followed by a CR, at most 40000 bytes of the topic in all.
//
// The script is a sequence of statements separated by CR, ":" and "■".
// Blanks, TABs and line ends before a statement are skipped; an empty
// statement ends the script, and so does the end of the topic. A statement
// is a command letter, an optional blank and up to six comma-separated
// fields (single quotes group, as listField reads them; a missing field is
// "0"), each kept as a text of at most 16 characters and as the number
// textToWord reads from it after one leading "j" ("j12" is 12). A print
// statement ("p x,y,text") is the exception: its text runs from after its
// second comma to the next "■", across ":" and line ends.
//
// A statement "jN" is the label N. The label scan numbers the statements from
// 1, a print statement not counted, and keeps the first 180 labels of the
// statements 1 to 255; a jump to a label counts that many statements from the
// topic's start again. A label that is not kept restarts the topic.
//
// Positions are byte offsets in the loaded topic. Everything here works on
// the text it is given and keeps nothing between calls.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/short_str.h"

inline constexpr char kHelpMark = '\xFB';     // "ű": a word F1 finds; never shown
inline constexpr char kHelpTextEnd = '\xFE';  // "■": ends a printed text; "■-X" heads topic X
inline constexpr std::string_view kHelpFileName = "tovak.hlp";
inline constexpr std::size_t kHelpTopicCapacity = 40000;

// The fields of a statement beyond its command letter.
inline constexpr int kHelpFields = 6;
inline constexpr std::size_t kHelpFieldLength = 16;

struct HelpStatement {
  std::uint16_t start = 0;  // offset of its first character
  std::uint16_t next = 0;   // offset after its separator
  ShortStr text;            // empty: the script ends here
};

struct HelpLabel {
  std::uint16_t label = 0;
  std::uint8_t statement = 0;  // counted from 1
};

struct HelpLabels {
  static constexpr std::size_t kCapacity = 180;
  static constexpr int kLastStatement = 255;
  std::array<HelpLabel, kCapacity> entries{};
  std::size_t count = 0;
};

// A statement taken apart: the command letter, the fields as texts and
// numbers, and the text after the letter and its one blank.
struct HelpCommand {
  char letter = 0;
  ShortStr items;
  std::array<ShortStr, kHelpFields> helpFields;
  std::array<std::uint16_t, kHelpFields> helpArgs{};
};

// Where the help file is read from: the first of the places that has it.
// The places are the caller's and outlive the reading.
struct HelpFilePlaces {
  std::vector<Files*> places;
};

struct [[nodiscard]] TopicLoad {
  enum class Status {
    kLoaded,
    kNoFile,    // no place has a readable help file; `error` says why
    kNoTopic,   // the file has no such topic, or an empty one
    kLongLine,  // a line longer than 255 characters
    kBadFile,   // a failed read; `error` says why
  };
  Status status = Status::kLoaded;
  std::string error;  // UTF-8, from the file layer
  explicit operator bool() const { return status == Status::kLoaded; }
};

// The text of topic `letter` as the viewer loads it, into `topic` (which
// gets at most kHelpTopicCapacity bytes). Nothing stored counts as no topic.
TopicLoad readHelpTopic(const HelpFilePlaces& files, char letter, std::string& topic);

// The statement at `pos`: blanks, TABs and CRs skipped, up to its separator.
HelpStatement readStatement(std::string_view topic, std::uint16_t pos);
// The offset after the statement at `pos`, a print statement taken whole (to
// after its "■"; to the end of the topic when it has none); `counted` tells
// whether the statement is one that the label scan numbers, `empty` whether
// there is no statement at all.
std::uint16_t passStatement(std::string_view topic, std::uint16_t pos, bool& counted, bool& empty);

HelpLabels scanLabels(std::string_view topic);
// The offset after the label statement of `label`, or 0 when it is not kept.
std::uint16_t gotoLabel(std::string_view topic, const HelpLabels& labels, std::uint16_t label);

HelpCommand parseCommand(std::string_view statement);
