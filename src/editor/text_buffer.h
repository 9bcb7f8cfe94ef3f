// TextBuffer: the editor's whole text, its line model and its tab widths.
//
// The text lives in one fixed array of 40000 bytes, lines separated by a
// single CR (13), the last line without one. The editor takes the cursor line
// out as a ShortStr (`editLine`, with the copy `bufferLine` as it was read)
// and writes it back with `commitLine`, the one primitive that changes a line;
// a CR put into `editLine` splits the line. Offsets, lines and columns
// are 16-bit and count from 0.
//
// One TextBuffer is owned by the editor for the whole run and passed by
// reference; it holds no references itself. Operations that the user must
// hear about return the CP852 message to show; showing it is the caller's.
// Files go through the Files interface, so a failed save keeps the old file.
// Tab widths per file extension come from the configuration's tab table
// ("TXT8 ,TVX12,": three-letter extension, two-character width, comma), which
// the caller owns and passes in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cp852.h"
#include "platform/files.h"
#include "platform/short_str.h"
#include "platform/text.h"

inline constexpr std::string_view kBufferFullMessage = "SOUBOR DOSÁHL MAX.DÉLKU"_cp852;
inline constexpr std::string_view kIncompleteLoadMessage = "SOUBOR NENÍ ZOBRAZEN CELÝ"_cp852;

// Every separator of the word rule (isSeparator, platform/text.h), and CR,
// "'", "(", ")", ".", ";" and "`".
bool isWordBreak(std::uint8_t ch);

// The tab width the table gives files matching `mask` ("*.TXT"): the entry
// whose three characters equal characters 3 to 5 of the mask, found at any
// position of the table; 12 for an unknown extension, a mask with a shorter
// extension, or a width field outside 1 to 80 (such as a blank one).
std::uint8_t tabWidthFor(std::string_view tabSettings, std::string_view mask);

// The bytes a text is saved as: every line followed by CR LF, bytes below 30
// other than TAB as blanks; an empty last line is not written.
std::string textFileBytes(std::string_view text);

struct LineColumn {
  std::uint16_t line = 0;
  std::uint16_t column = 0;
  friend bool operator==(const LineColumn&, const LineColumn&) = default;
};

struct [[nodiscard]] CommitResult {
  bool written = false;
  std::string_view error;  // kBufferFullMessage when the text would not fit
  explicit operator bool() const { return written; }
};

struct [[nodiscard]] LoadResult {
  bool complete = true;
  std::string_view message;       // kIncompleteLoadMessage when something was left out
  std::size_t firstLostLine = 0;  // when incomplete: the 0-based file line not taken whole
  // loadText: whether the file was there and could be read; when not, the
  // text is empty and `readError` says why (UTF-8, naming the file).
  ReadResult::Status readStatus = ReadResult::Status::kRead;
  std::string readError;
  explicit operator bool() const { return complete; }
};

class TextBuffer {
 public:
  static constexpr std::uint16_t kCapacity = 40000;
  static constexpr std::uint8_t kDefaultTabWidth = 12;

  std::string_view text() const { return {bytes_.data(), textLength_}; }
  std::uint16_t textLength() const { return textLength_; }
  std::uint16_t lineCount() const { return lineCount_; }
  bool modified() const { return modified_; }             // differs from the file on disk
  bool needsCompile() const { return needsCompile_; }     // changed since the last compile
  std::uint8_t tabWidth() const { return tabWidth_; }     // 1 to 80
  const ShortStr& fileMask() const { return fileMask_; }  // "*" and the current file's extension

  // The cursor line: where it starts, the copy as it was read, and the line
  // being edited, which the editing keys change as they like.
  std::uint16_t lineStart() const { return lineStart_; }
  const ShortStr& bufferLine() const { return bufferLine_; }
  const ShortStr& editLine() const { return editLine_; }
  ShortStr& editLine() { return editLine_; }
  // Whether editLine holds a change that commitLine has not written yet.
  bool lineChanged() const { return editLine_ != bufferLine_; }
  // Takes the line at `start` out for editing, with nothing changed in it.
  void takeLine(std::uint16_t start);
  // What editLine holds is no longer to be written: the cursor line counts
  // as standing at `start`, unchanged, until it is taken out again.
  void dropLineChange(std::uint16_t start);

  // The offset after skipping `n` lines from `start`, each with its CR; stops
  // at textLength when fewer lines follow.
  std::uint16_t lineOffset(std::uint16_t start, std::uint16_t n) const;
  // Line and column of the byte after offset `p`: for a CR at `p` the next
  // line's column 0, otherwise `p`'s line and the column after `p`.
  LineColumn positionToLineColumn(std::uint16_t p) const;
  // With `p` the offset of a CR: `p` minus the offset of the CR before it, or
  // minus 0 when there is none (so the length of the line before `p`, plus one
  // unless that line is line 0).
  std::uint16_t lengthBeforeBreak(std::uint16_t p) const;
  // The line at `pos` as the editor shows it: bytes below 30 other than TAB
  // become blanks, cut to 255 characters. `pos` moves one past the CR, or to
  // textLength + 1 when the text ended; past that the line is empty.
  ShortStr readLine(std::uint16_t& pos) const;
  // The same into `line`, which keeps its storage from line to line.
  void readLine(std::uint16_t& pos, ShortStr& line) const;
  // The length of the line at `start` as the text holds it, up to its CR or
  // the end of the text, however long it is.
  std::uint16_t lineLength(std::uint16_t start) const;
  // An empty text before a file is loaded into it: one empty line, the
  // cursor line at its start, nothing to save, not compiled yet.
  void clear();
  // Replaces the whole text with `text` (REQUIRES: at most kCapacity bytes)
  // and counts its lines; whether it is saved or compiled stays as it was.
  void replaceText(std::string_view text);
  // Recomputes lineCount: 1 plus the CRs of the text.
  std::uint16_t countLines();

  // The text counts as changed: it differs from the file on disk and must
  // be compiled again.
  void markChanged();
  // The text is the file on disk.
  void markSaved() { modified_ = false; }
  // The text is the one compiled last.
  void markCompiled() { needsCompile_ = false; }

  // The screen column after the first `n` characters of `line`.
  std::uint16_t screenColumn(std::string_view line, std::size_t n) const;
  // The 1-based index of the first character at which the running screen
  // column is no longer below `column`, or one past the end of the line.
  std::uint16_t charIndexAtColumn(std::string_view line, std::uint16_t column) const;

  // Writes `editLine` in place of `bufferLine`, which stands at `start`. Not
  // written when the two are equal, or when the text would outgrow the buffer
  // (then nothing changes and `editLine` keeps the change for a later try).
  CommitResult commitLine(std::uint16_t start);
  // Whether the text has room for commitLine(start) to write `editLine`.
  bool commitFits(std::uint16_t start) const;
  // Writes `with` in place of the `count` bytes at `at` (of a count that
  // reaches past the text, the bytes that are there) as commitLine writes a
  // line, full buffer included; the cursor line is to be taken out again.
  CommitResult replaceBytes(std::uint16_t at, std::size_t count, std::string_view with);
  // Takes out the `count` bytes at `at`. REQUIRES: they are in the text.
  void eraseBytes(std::uint16_t at, std::uint16_t count);
  // Puts `text` in before offset `at`. REQUIRES: the buffer has room for it.
  void insertBytes(std::uint16_t at, std::string_view text);

  // The most of a file that loading reads: every byte of a file that fits
  // the buffer (each CR LF is two bytes on disk and one in the text), and a
  // byte more to tell one that does not.
  static constexpr std::size_t kLoadLimit = 2 * std::size_t{kCapacity} + 3;

  // Replaces the text with the file's lines (CR between them). A file that
  // is missing or cannot be read gives an empty text and counts as complete;
  // `readStatus` tells it. Incomplete when
  // the text did not fit (the first 40000 bytes are kept), a line longer
  // than 255 characters was cut, or text follows the Ctrl+Z that ends it.
  // Leaves `modified` alone; sets needsCompile.
  LoadResult loadText(Files& files, std::string_view name);
  // The same for a file's bytes that the caller has read already;
  // `truncated` tells that the file went on past them.
  LoadResult loadFileBytes(std::string_view file, bool truncated = false);
  // Writes the text as textFileBytes gives it. Clears `modified` on success.
  // The caller stores the cursor in the recent-file list first.
  FileResult saveText(Files& files, std::string_view name);

  // For a new current file: `fileMask` becomes "*" and the name from its "."
  // on (unchanged for a name without "."), and tabWidth follows the table.
  void setFileMaskFor(std::string_view fileName, std::string_view tabSettings);
  // The mask the file chooser went to, offered by it again next time; the
  // tab width stays.
  void rememberFileMask(const ShortStr& mask) { fileMask_ = mask; }
  // Sets tabWidth, kept to 1 to 80.
  void setTabWidth(std::uint8_t width);
  // Sets tabWidth (1 to 80) and returns the table with the current
  // extension's entry set to it, a new entry put in front when it had none.
  ShortStr setTabWidth(std::uint8_t width, std::string_view tabSettings);

  // The word around offset `p`: from the nearest word break before `p` up to
  // the next one on that line.
  ShortStr wordAt(std::uint16_t p) const;

 private:
  // Offset of the CR ending the line at `pos`, or textLength.
  std::uint16_t lineEnd(std::uint16_t pos) const;
  // The bytes of the text that `bufferLine` at `start` stands for: a
  // bufferLine that claims bytes past the text (a join on the last line)
  // replaces only what is there, so the text never loses a byte it did not
  // own.
  struct Span {
    std::uint16_t start = 0;
    std::size_t length = 0;
  };
  Span bufferLineSpan(std::uint16_t start) const;
  std::uint16_t columnAfter(std::uint16_t column, char ch) const;

  std::array<char, kCapacity> bytes_{};
  std::uint16_t textLength_ = 0;
  std::uint16_t lineCount_ = 1;
  bool modified_ = false;
  bool needsCompile_ = true;
  ShortStr editLine_;
  ShortStr bufferLine_;
  std::uint16_t lineStart_ = 0;
  std::uint8_t tabWidth_ = kDefaultTabWidth;
  ShortStr fileMask_ = "*.TVX";
};
