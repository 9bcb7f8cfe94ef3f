#include "compiler/shared/listing.h"

#include <algorithm>

#include "platform/text.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

char* put(char* out, const char* from, std::size_t count) { return std::copy(from, from + count, out); }

char* putLineEnd(char* out) { return put(out, kLineEnd.data(), kLineEnd.size()); }

}  // namespace

void Listing::reserveFor(std::size_t sourceLength) {
  // A statement takes a dozen characters of source at least; its entry
  // holds its text and a few characters of codes for each of its bytes.
  entries_.reserve(sourceLength / 12 + 32);
  texts_.reserve(2 * sourceLength + 1024);
}

void Listing::clear() {
  entries_.clear();
  texts_.clear();
  lineCount_ = 0;
}

void Listing::addLine(std::string_view text) {
  entries_.push_back(
      Entry{static_cast<std::uint32_t>(texts_.size()), 0, 0, static_cast<std::uint16_t>(text.size()), 0, false});
  texts_ += text;
  ++lineCount_;
}

void Listing::addStatement(std::uint16_t address, std::string_view label, std::string_view text,
                           std::string_view codes) {
  entries_.push_back(Entry{static_cast<std::uint32_t>(texts_.size()), address, static_cast<std::uint16_t>(label.size()),
                           static_cast<std::uint16_t>(text.size()), static_cast<std::uint16_t>(codes.size()), true});
  texts_.append(label).append(text).append(codes);
  lineCount_ += statementLines(codes.size());
}

std::size_t Listing::partSize(const Entry& entry, std::size_t part) {
  if (!entry.statement) return entry.textSize;
  if (part == 0) return entry.labelSize + 1u + entry.textSize;
  const std::size_t codes = std::min(kCodesPerLine, entry.codesSize - (part - 1) * kCodesPerLine);
  return (part == 1 ? 1 + wordLength(entry.address) : 0) + 1 + codes;
}

char* Listing::writePart(char* out, const Entry& entry, std::size_t part) const {
  const char* const texts = texts_.data() + entry.at;
  if (!entry.statement) return put(out, texts, entry.textSize);
  if (part == 0) {
    out = put(out, texts, entry.labelSize);
    *out++ = '\t';
    return put(out, texts + entry.labelSize, entry.textSize);
  }
  if (part == 1) {
    *out++ = ' ';
    out = writeWord(out, entry.address);
  }
  *out++ = '\t';
  const std::size_t from = (part - 1) * kCodesPerLine;
  return put(out, texts + entry.labelSize + entry.textSize + from, std::min(kCodesPerLine, entry.codesSize - from));
}

// Walks the lines of the listing in order, from line 0: each entry's lines
// in turn, a statement's text line (its part 0) and then its code lines.
class Listing::Cursor {
 public:
  explicit Cursor(const Listing& listing) : listing_(listing) {}

  std::size_t line() const { return line_; }
  const Entry& entry() const { return listing_.entries_[entry_]; }
  std::size_t part() const { return part_; }

  // Moves on to line n, from a line before it; n is at most the line count.
  void seek(std::size_t n) {
    for (; line_ < n; ++line_) {
      if (++part_ == partsOf(entry())) {
        ++entry_;
        part_ = 0;
      }
    }
  }

  // Whether the line begins with a TAB: a continuation of codes, or the
  // text line of a statement without a label.
  bool startsWithTab() const {
    const Entry& current = entry();
    if (!current.statement) return current.textSize > 0 && listing_.texts_[current.at] == '\t';
    return part_ >= 2 || (part_ == 0 && current.labelSize == 0);
  }

 private:
  const Listing& listing_;
  std::size_t entry_ = 0;
  std::size_t part_ = 0;
  std::size_t line_ = 0;
};

// Works the patches into copies of the lines they change, in the order of
// the patches. The lines of one statement's code (a group) are edited
// together: patches of the same listing line work on the same group, and
// every patch shifts the ones behind it in its line by its growth.
class Listing::Patcher {
 public:
  // A copied line: where it stands in texts_ and how much the patches have
  // lengthened it.
  struct Line {
    std::size_t at = 0;
    std::size_t size = 0;
    std::size_t shift = 0;
  };
  // The lines from listing line `first` on, lines_[firstLine] and the
  // `count` - 1 after it.
  struct Group {
    std::size_t first = 0;
    std::size_t firstLine = 0;
    std::size_t count = 0;
  };

  explicit Patcher(const Listing& listing) : listing_(listing), cursor_(listing) {}

  void patch(const ListingPatch& patch) {
    const std::size_t n = patch.listingLine;
    if (n == 0) return;
    if (groups_.empty() || n != groups_.back().first) {
      // A line at or before the end of the group is behind the patches.
      if (n < cursor_.line() + (groups_.empty() ? 0 : 1) || !open(n)) return;
    }
    if (codesStart_ == 0) return;
    const long low = static_cast<long>(patch.listingColumn) + 4 - static_cast<long>(codesStart_);
    if (low < 0) return;
    // Both digits must still read 0, or the column does not name them.
    const auto first = static_cast<std::size_t>(low);
    if (!isZero(first) || !isZero(first + 2)) return;
    if (first / kCodesPerLine == (first + 2) / kCodesPerLine) {
      replacePair(first, patch.value);
    } else {
      replaceDigit(first, patch.value & 0xFF);
      replaceDigit(first + 2, patch.value >> 8);
    }
  }

  const std::vector<Group>& groups() const { return groups_; }
  std::string_view text(const Line& line) const { return std::string_view(texts_).substr(line.at, line.size); }
  const Line& line(const Group& group, std::size_t k) const { return lines_[group.firstLine + k]; }

 private:
  // The code line behind text line n (line n counted from 0) begins the
  // group; false when the listing has no such line.
  bool open(std::size_t n) {
    if (n >= listing_.lineCount_) return false;
    cursor_.seek(n);
    groups_.push_back(Group{n, lines_.size(), 0});
    take();
    // Patches land behind the code line's first TAB, which so stays put.
    const std::size_t tab = text(lines_.back()).find('\t');
    codesStart_ = tab == std::string_view::npos ? 0 : tab + 1;
    return true;
  }

  // Copies the cursor's line into the group and moves on.
  void take() {
    const std::size_t size = partSize(cursor_.entry(), cursor_.part());
    const std::size_t at = texts_.size();
    texts_.resize(at + size);
    listing_.writePart(texts_.data() + at, cursor_.entry(), cursor_.part());
    lines_.push_back(Line{at, size, 0});
    ++groups_.back().count;
    cursor_.seek(cursor_.line() + 1);
  }

  // Takes TAB-led lines into the group until it has line `line`. A
  // placeholder that far into the codes means the codes did run on into
  // that many continuation lines; a line that starts with a TAB after a code
  // line may just as well be the next statement's text.
  bool reach(std::size_t line) {
    while (groups_.back().count <= line && cursor_.line() < listing_.lineCount_ && cursor_.startsWithTab()) take();
    return line < groups_.back().count;
  }

  // Where the character at index q of the statement's codes stands now: its
  // line in lines_ and the index in that line.
  bool locate(std::size_t q, std::size_t& line, std::size_t& index) const {
    const Group& group = groups_.back();
    if (q / kCodesPerLine >= group.count) return false;
    line = group.firstLine + q / kCodesPerLine;
    const std::size_t prefix = line == group.firstLine ? codesStart_ : 1;
    index = prefix + q % kCodesPerLine + lines_[line].shift;
    return index < lines_[line].size;
  }

  bool isZero(std::size_t q) {
    std::size_t line = 0, index = 0;
    return reach(q / kCodesPerLine) && locate(q, line, index) && texts_[lines_[line].at + index] == '0';
  }

  // The placeholder digit at index q becomes the decimal `value`.
  void replaceDigit(std::size_t q, std::uint16_t value) {
    char digits[5];
    replaceAt(q, 1, std::string_view(digits, static_cast<std::size_t>(writeWord(digits, value) - digits)));
  }

  // The two placeholder digits at q and q + 2, on one line, become the
  // decimal low and high bytes of `value` in one edit; the character between
  // them stays.
  void replacePair(std::size_t q, std::uint16_t value) {
    std::size_t line = 0, index = 0;
    if (!locate(q + 1, line, index)) return;
    char digits[11];
    char* out = writeWord(digits, value & 0xFF);
    *out++ = texts_[lines_[line].at + index];
    out = writeWord(out, value >> 8);
    replaceAt(q, 3, std::string_view(digits, static_cast<std::size_t>(out - digits)));
  }

  // The `count` characters from index q of the codes become `text`. The
  // open group's lines are the last in texts_; those behind the edited one
  // move by its growth.
  void replaceAt(std::size_t q, std::size_t count, std::string_view text) {
    std::size_t line = 0, index = 0;
    if (!reach(q / kCodesPerLine) || !locate(q, line, index)) return;
    texts_.replace(lines_[line].at + index, count, text);
    const std::size_t growth = text.size() - count;
    lines_[line].size += growth;
    lines_[line].shift += growth;
    for (std::size_t k = line + 1; k < lines_.size(); ++k) lines_[k].at += growth;
  }

  const Listing& listing_;
  Cursor cursor_;              // on the first line behind the open group
  std::vector<Group> groups_;  // in line order; the last one is open
  std::vector<Line> lines_;
  std::string texts_;
  // Where the codes start in the open group's first line: behind its first
  // TAB; 0 when it has none.
  std::size_t codesStart_ = 0;
};

std::string Listing::text(std::span<const ListingPatch> patches) const {
  Patcher patcher(*this);
  for (const ListingPatch& patch : patches) patcher.patch(patch);
  const std::vector<Patcher::Group>& groups = patcher.groups();

  std::size_t size = texts_.size() + lineCount_ * kLineEnd.size();
  for (const Entry& entry : entries_) {
    if (!entry.statement) continue;
    const std::size_t codeLines = partsOf(entry) - 1;
    size += 1 + (codeLines == 0 ? 0 : 1 + wordLength(entry.address) + codeLines);
  }
  for (const Patcher::Group& group : groups) {
    for (std::size_t k = 0; k < group.count; ++k) size += patcher.line(group, k).shift;
  }
  std::string out(size, '\0');
  char* at = out.data();
  std::size_t line = 0;
  std::size_t nextGroup = 0;
  std::size_t skipTo = 0;  // the lines before it stand in a group
  for (const Entry& entry : entries_) {
    const std::size_t parts = partsOf(entry);
    for (std::size_t part = 0; part < parts; ++part, ++line) {
      if (line < skipTo) continue;
      if (nextGroup < groups.size() && groups[nextGroup].first == line) {
        const Patcher::Group& group = groups[nextGroup++];
        for (std::size_t k = 0; k < group.count; ++k) {
          const std::string_view edited = patcher.text(patcher.line(group, k));
          at = putLineEnd(put(at, edited.data(), edited.size()));
        }
        skipTo = line + group.count;
        continue;
      }
      at = putLineEnd(writePart(at, entry, part));
    }
  }
  return out;
}
