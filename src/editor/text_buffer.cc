/*
 * Keeps the text as one packed byte array with a CR between lines and finds a line by scanning for
 * CR, so there is no line index to maintain. An edit takes a line out with takeLine, changes
 * editLine and writes it back with commitLine, which shifts the bytes behind it. replaceBytes goes
 * through commitLine too, while eraseBytes and insertBytes move the bytes themselves. None of
 * these four updates the line count, so countLines must follow a change that adds or removes a CR.
 * Loading turns file line ends into single CRs and notes the first line not taken whole; saving
 * writes CR LF.
 */
#include "editor/text_buffer.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>

#include "platform/file_names.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace {

constexpr char kCr = 13;
constexpr char kTab = 9;
// The tab table is cut to this length: three entries of six characters and the first two
// characters of a fourth.
constexpr std::size_t kTabSettingsLength = 20;
constexpr std::size_t kFileMaskLength = 20;

// The three characters that stand for the mask's extension in the tab table.
std::string_view tabKey(std::string_view mask) {
  mask = trimFileName(mask);
  // "*.TXT" gives "TXT"; a mask under five characters gives an empty key, which callers must test
  // because find would match it at offset 0.
  return mask.size() < 5 ? std::string_view() : mask.substr(2, 3);
}

}  // namespace

// CR has to be a break because wordAt walks backwards over the raw text and must not leave the
// line.
bool isWordBreak(std::uint8_t ch) {
  return isSeparator(ch) || ch == kCr || ch == '\'' || ch == '(' || ch == ')' || ch == '.' || ch == ';' || ch == '`';
}

std::uint8_t tabWidthFor(std::string_view tabSettings, std::string_view mask) {
  std::string_view key = tabKey(mask);
  std::size_t found = key.empty() ? std::string_view::npos : tabSettings.find(key);
  if (found == std::string_view::npos) return TextBuffer::kDefaultTabWidth;
  // In "TXT8 ,TVX12," the key TVX is found at offset 6, so the number is read from 1-based
  // position 10, the "1" of 12.
  std::uint16_t width = textToWord(tabSettings, found + 4);  // 1-based, just after the key
  return width >= 1 && width <= 80 ? static_cast<std::uint8_t>(width) : TextBuffer::kDefaultTabWidth;
}

std::uint16_t TextBuffer::lineEnd(std::uint16_t pos) const {
  if (pos >= textLength_) return textLength_;
  const void* cr = std::memchr(bytes_.data() + pos, kCr, textLength_ - pos);
  return cr ? static_cast<std::uint16_t>(static_cast<const char*>(cr) - bytes_.data()) : textLength_;
}

std::uint16_t TextBuffer::lineOffset(std::uint16_t start, std::uint16_t n) const {
  std::uint16_t pos = std::min(start, textLength_);
  // The last line has no CR to skip, so the step is held at textLength_, which also ends the loop
  // when fewer than n lines follow.
  for (; n > 0 && pos < textLength_; --n)
    pos = static_cast<std::uint16_t>(std::min<int>(lineEnd(pos) + 1, textLength_));
  return pos;
}

LineColumn TextBuffer::positionToLineColumn(std::uint16_t p) const {
  LineColumn at;
  auto step = [&at](char ch) {
    if (ch == kCr) {
      ++at.line;
      at.column = 0;
    } else {
      ++at.column;
    }
  };
  std::uint16_t counted = std::min(p, textLength_);
  for (std::uint16_t i = 0; i < counted; ++i) step(bytes_[i]);
  step(p < textLength_ ? bytes_[p] : ' ');
  return at;
}

std::uint16_t TextBuffer::lengthBeforeBreak(std::uint16_t p) const {
  // The search starts before p so that the CR at p itself is not found. With CRs at offsets 2 and
  // 6, p = 6 gives 4, and p = 2 gives 2.
  std::uint16_t q = p > 1 ? p - 1 : 0;
  while (q > 0 && bytes_[q] != kCr) --q;
  return static_cast<std::uint16_t>(p - q);
}

ShortStr TextBuffer::readLine(std::uint16_t& pos) const {
  ShortStr line;
  readLine(pos, line);
  return line;
}

void TextBuffer::readLine(std::uint16_t& pos, ShortStr& line) const {
  line.clear();
  // A pos equal to textLength_ still yields one empty line, the one behind a final CR; only a pos
  // beyond that leaves pos where it is.
  if (pos > textLength_) return;
  std::uint16_t end = lineEnd(pos);
  line.append(std::string_view(bytes_.data() + pos, end - pos));  // cut at 255
  char* chars = &line[0];
  std::transform(chars, chars + line.size(), chars, controlToBlank);
  // pos passes the whole line even when the copy was cut, so the next call starts at a real line
  // start.
  pos = static_cast<std::uint16_t>(end + 1);
}

std::uint16_t TextBuffer::lineLength(std::uint16_t start) const {
  return static_cast<std::uint16_t>(lineEnd(start) - std::min(start, textLength_));
}

// Only the length is reset; the old bytes, editLine, bufferLine, the file mask and the tab width
// stay as they are.
void TextBuffer::clear() {
  lineStart_ = 0;
  textLength_ = 0;
  lineCount_ = 1;
  modified_ = false;
  needsCompile_ = true;
}

void TextBuffer::replaceText(std::string_view text) {
  assert(text.size() <= kCapacity);
  std::copy(text.begin(), text.end(), bytes_.begin());
  textLength_ = static_cast<std::uint16_t>(text.size());
  countLines();
}

void TextBuffer::takeLine(std::uint16_t start) {
  lineStart_ = start;
  // readLine advances its argument, so it gets a copy. Of a line longer than 255 characters only
  // the first 255 are taken out, and a commit replaces just those, leaving the rest in the text.
  std::uint16_t pos = start;
  editLine_ = readLine(pos);
  bufferLine_ = editLine_;
}

void TextBuffer::dropLineChange(std::uint16_t start) {
  lineStart_ = start;
  // Making the two copies equal turns the next commitLine into a no-op. The text is not touched,
  // so bufferLine may no longer match the bytes at start.
  bufferLine_ = editLine_;
}

void TextBuffer::markChanged() {
  modified_ = true;
  needsCompile_ = true;
}

std::uint16_t TextBuffer::countLines() {
  lineCount_ = static_cast<std::uint16_t>(1 + std::count(bytes_.data(), bytes_.data() + textLength_, kCr));
  return lineCount_;
}

std::uint16_t TextBuffer::columnAfter(std::uint16_t column, char ch) const {
  if (ch != kTab) return static_cast<std::uint16_t>(column + 1);
  int width = std::max<int>(tabWidth_, 1);
  // A tab moves to the next column that is one less than a multiple of the width: with width 8,
  // columns 0 to 6 go to 7, and column 7 goes to 15.
  return static_cast<std::uint16_t>(column + 1 + (width - 1 - (column + 1) % width));
}

std::uint16_t TextBuffer::screenColumn(std::string_view line, std::size_t n) const {
  std::uint16_t column = 0;
  for (std::size_t i = 0; i < n && i < line.size(); ++i) column = columnAfter(column, line[i]);
  return column;
}

// A column inside a tab gives the character behind the tab. For "A", TAB, "B" with width 8 and
// column 5, the running column goes 0, 1, 7 and the result is 3.
std::uint16_t TextBuffer::charIndexAtColumn(std::string_view line, std::uint16_t column) const {
  std::uint16_t running = 0;
  std::uint16_t index = 1;
  while (index <= line.size() && running < column) running = columnAfter(running, line[index++ - 1]);
  return index;
}

TextBuffer::Span TextBuffer::bufferLineSpan(std::uint16_t start) const {
  start = std::min(start, textLength_);
  return {start, std::min<std::size_t>(bufferLine_.size(), textLength_ - start)};
}

bool TextBuffer::commitFits(std::uint16_t start) const {
  // With 39990 bytes in the text and a line of 10 bytes to replace, a new line of 20 just fits and
  // one of 21 does not.
  return textLength_ - bufferLineSpan(start).length + editLine_.size() <= kCapacity;
}

CommitResult TextBuffer::commitLine(std::uint16_t start) {
  // An unchanged line returns written as false with an empty error, which tells it apart from a
  // full buffer.
  if (editLine_ == bufferLine_) return {};
  if (!commitFits(start)) return {false, kBufferFullMessage};
  const auto [at, replaced] = bufferLineSpan(start);
  const std::size_t inserted = editLine_.size();
  const std::size_t newLength = textLength_ - replaced + inserted;
  // The tail moves first, because a longer line would otherwise overwrite its start. The two
  // ranges can overlap, hence memmove.
  std::memmove(bytes_.data() + at + inserted, bytes_.data() + at + replaced, textLength_ - at - replaced);
  std::memcpy(bytes_.data() + at, editLine_.view().data(), inserted);
  textLength_ = static_cast<std::uint16_t>(newLength);
  markChanged();
  bufferLine_ = editLine_;
  return {true, {}};
}

CommitResult TextBuffer::replaceBytes(std::uint16_t at, std::size_t count, std::string_view with) {
  // The offset is clamped because substr throws when it lies beyond the text.
  bufferLine_ = ShortStr(text().substr(std::min(at, textLength_), count));
  bufferLine_.resize(count, ' ');
  editLine_ = ShortStr(with);
  CommitResult result = commitLine(at);
  // After a refused write this drops the replacement too, so a later commitLine cannot write it at
  // some other place.
  bufferLine_ = editLine_;
  return result;
}

void TextBuffer::eraseBytes(std::uint16_t at, std::uint16_t count) {
  assert(at + count <= textLength_);
  std::memmove(bytes_.data() + at, bytes_.data() + at + count, textLength_ - at - count);
  textLength_ = static_cast<std::uint16_t>(textLength_ - count);
  markChanged();
}

// `text` must not point into this buffer: the tail is moved before `text` is copied. An empty
// `text` does not mark the buffer as changed.
void TextBuffer::insertBytes(std::uint16_t at, std::string_view text) {
  if (text.empty()) return;
  assert(at <= textLength_ && textLength_ + text.size() <= kCapacity);
  std::memmove(bytes_.data() + at + text.size(), bytes_.data() + at, textLength_ - at);
  std::memcpy(bytes_.data() + at, text.data(), text.size());
  textLength_ = static_cast<std::uint16_t>(textLength_ + text.size());
  markChanged();
}

LoadResult TextBuffer::loadText(Files& files, std::string_view name) {
  const ReadResult file = files.read(name, kLoadLimit);
  LoadResult loaded = loadFileBytes(file.bytes, file.truncated);
  loaded.readStatus = file.status;
  loaded.readError = file.error;
  return loaded;
}

namespace {

// How many line ends (CR LF, a lone CR or a lone LF) the bytes hold.
std::size_t countLineEnds(std::string_view bytes) {
  std::size_t ends = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // A CR LF pair is counted once, at its LF. The count of line ends before a byte is also the
    // 0-based number of that byte's line.
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))) ++ends;
  }
  return ends;
}

}  // namespace

LoadResult TextBuffer::loadFileBytes(std::string_view file, bool truncated) {
  bool complete = true;
  std::size_t firstLost = 0;
  std::size_t length = 0;
  std::uint16_t lines = 1;
  std::size_t fileLine = 0;
  TextLineReader reader(file);
  std::string_view line;
  for (bool more = reader.next(line); more; ++fileLine) {
    // firstLost is set only while nothing has been lost yet, so it keeps naming the earliest line
    // even when later ones are cut too.
    if (line.size() > ShortStr::kCapacity && complete) {
      complete = false;
      firstLost = fileLine;
    }
    if (line.size() > ShortStr::kCapacity) line = line.substr(0, ShortStr::kCapacity);
    const std::size_t fits = std::min(line.size(), kCapacity - length);
    std::memcpy(bytes_.data() + length, line.data(), fits);
    length += fits;
    // Must be worked out before the reader's next call, which puts the following line into `line`.
    const bool cut = fits < line.size();
    more = reader.next(line);
    // A full buffer has no room for the CR before another line. If the current line went in whole,
    // the first one lost is the next, fileLine + 1.
    if (cut || (more && length == kCapacity)) {
      if (complete) firstLost = cut ? fileLine : fileLine + 1;
      complete = false;
      break;
    }
    if (more) {
      bytes_[length++] = kCr;
      ++lines;
    }
  }
  textLength_ = static_cast<std::uint16_t>(length);
  lineCount_ = lines;  // the lines hold no CR of their own
  needsCompile_ = true;
  // A Ctrl+Z ends the text; only more of them may follow it.
  const std::size_t mark = file.find('\x1A');
  if (complete && mark != std::string_view::npos && file.find_first_not_of('\x1A', mark) != std::string_view::npos) {
    complete = false;
    firstLost = countLineEnds(file.substr(0, mark));
  }
  if (complete && truncated) {
    complete = false;
    firstLost = countLineEnds(file);
  }
  if (complete) return {};
  return {false, kIncompleteLoadMessage, firstLost};
}

std::string textFileBytes(std::string_view text) {
  // Lines are written whole, even past 255 characters (joining lines can make
  // them that long), so saving never drops text the buffer holds.
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t end = std::min(text.find(kCr, pos), text.size());
    std::transform(text.begin() + pos, text.begin() + end, std::back_inserter(out), controlToBlank);
    out += "\r\n";
    // A final CR leaves pos at the end and the loop stops, so "A" and "A" with a CR are both saved
    // as "A" CR LF.
    pos = end + 1;
  }
  return out;
}

FileResult TextBuffer::saveText(Files& files, std::string_view name) {
  FileResult result = files.write(name, textFileBytes(text()));
  if (result) markSaved();
  return result;
}

void TextBuffer::setFileMaskFor(std::string_view fileName, std::string_view tabSettings) {
  fileName = trimFileName(fileName);
  if (std::size_t dot = fileName.find('.'); dot != std::string_view::npos) {
    fileMask_ = ShortStr("*").append(fileName.substr(dot)).substr(0, kFileMaskLength);
  }
  // Looked up even when the name has no "." and the mask stayed the same, since the table may
  // differ.
  tabWidth_ = tabWidthFor(tabSettings, fileMask_);
}

void TextBuffer::setTabWidth(std::uint8_t width) { tabWidth_ = std::clamp<std::uint8_t>(width, 1, 80); }

ShortStr TextBuffer::setTabWidth(std::uint8_t width, std::string_view tabSettings) {
  assert(width >= 1 && width <= 80);
  setTabWidth(width);
  ShortStr table(tabSettings);
  std::string_view key = tabKey(fileMask_);
  // An extension of fewer than three characters is never looked up, so an
  // entry for it would only push real entries out of the table.
  if (key.empty()) return table;
  // The width always fills two characters: 8 becomes "8 " and 12 stays "12".
  ShortStr field = wordToText(width).append(" ").substr(0, 2);
  std::size_t found = table.find(key);
  // The entry is overwritten in place only if its width field lies within the 20 characters. For
  // TVX at offset 6, offsets 9 and 10 are rewritten.
  if (found != std::string::npos && found + 5 <= kTabSettingsLength) {
    if (table.size() < found + 5) table.resize(found + 5, ' ');
    table[found + 3] = field[0];
    table[found + 4] = field[1];
    return table;
  }
  // The new entry goes in front, where find meets it first; what is pushed past 20 characters at
  // the end is lost.
  return (ShortStr(key) + field.view() + "," + table.view()).substr(0, kTabSettingsLength);
}

ShortStr TextBuffer::wordAt(std::uint16_t p) const {
  p = std::min(p, textLength_);
  while (p > 0 && !isWordBreak(static_cast<std::uint8_t>(bytes_[p - 1]))) --p;
  // p now stands at the word's start. In "AB.CD", offset 2 (the ".") gives "AB" and offset 3 gives
  // "CD".
  ShortStr rest = readLine(p);
  std::size_t end = 0;
  while (end < rest.size() && !isWordBreak(rest.byte(end))) ++end;
  return rest.substr(0, end);
}
