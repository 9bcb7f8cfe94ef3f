#include "compiler/shared/listing.h"

#include <algorithm>
#include <cstring>

#include "platform/text.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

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
}

void Listing::addLine(std::string_view text) {
  entries_.push_back(Entry{static_cast<std::uint32_t>(texts_.size()), 0, 0, static_cast<std::uint16_t>(text.size()),
                           0, false});
  texts_ += text;
}

void Listing::addStatement(std::uint16_t address, std::string_view label, std::string_view text,
                           std::string_view codes) {
  entries_.push_back(Entry{static_cast<std::uint32_t>(texts_.size()), address,
                           static_cast<std::uint16_t>(label.size()), static_cast<std::uint16_t>(text.size()),
                           static_cast<std::uint16_t>(codes.size()), true});
  texts_ += label;
  texts_ += text;
  texts_ += codes;
}

// The listing as numbered lines (from 0): each entry's lines in turn, a
// statement's text line first and then its code lines.
class Listing::Lines {
 public:
  explicit Lines(const Listing& listing) : listing_(listing) {
    for (std::size_t entry = 0; entry < listing.entries_.size(); ++entry) {
      const std::size_t parts = partsOf(listing.entries_[entry]);
      for (std::size_t part = 0; part < parts; ++part) lines_.push_back(Line{entry, part});
    }
  }

  std::size_t count() const { return lines_.size(); }

  // The text of line k, without its line end.
  std::string text(std::size_t k) const {
    std::string out;
    appendLine(out, k);
    return out;
  }
  void appendLine(std::string& out, std::size_t k) const {
    listing_.appendPart(out, listing_.entries_[lines_[k].entry], lines_[k].part);
  }
  // Whether line k begins with a TAB: a continuation of codes, or the text
  // line of a statement without a label.
  bool startsWithTab(std::size_t k) const {
    const Entry& entry = listing_.entries_[lines_[k].entry];
    if (!entry.statement) return listing_.textOf(entry).starts_with('\t');
    const std::size_t part = lines_[k].part;
    return part >= 2 || (part == 0 && entry.labelSize == 0);
  }

  static std::size_t partsOf(const Entry& entry) { return entry.statement ? statementLines(entry.codesSize) : 1; }

 private:
  struct Line {
    std::size_t entry;
    std::size_t part;
  };

  const Listing& listing_;
  std::vector<Line> lines_;
};

// Works the patches into copies of the lines they change, in the order of
// the patches. The lines of one statement's code (the group) are edited
// together: patches of the same listing line work on the same group, and
// every patch shifts the ones behind it in its line by its growth.
class Listing::Patcher {
 public:
  // A run of lines from `first` on, as the patches left them.
  struct Group {
    struct Line {
      std::string text;
      std::size_t shift = 0;  // how much the patches have lengthened it
    };
    std::size_t first = 0;
    std::vector<Line> lines;
  };

  explicit Patcher(const Listing& listing) : lines_(listing) {}

  void patch(const ListingPatch& patch) {
    const std::size_t n = patch.listingLine;
    if (n == 0) return;
    if (groups_.empty() || n != groups_.back().first) {
      // A line at or before the end of the group is behind the patches.
      if (n < taken_ + (groups_.empty() ? 0 : 1) || !open(n)) return;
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

 private:
  // The code line behind text line n (line n counted from 0) begins the
  // group; false when the listing has no such line.
  bool open(std::size_t n) {
    if (n >= lines_.count()) return false;
    groups_.push_back(Group{n, {{lines_.text(n), 0}}});
    taken_ = n + 1;
    // Patches land behind the code line's first TAB, which so stays put.
    const std::size_t tab = groups_.back().lines[0].text.find('\t');
    codesStart_ = tab == std::string::npos ? 0 : tab + 1;
    return true;
  }

  // Takes TAB-led lines into the group until it has line `line`. A
  // placeholder that far into the codes means the codes did run on into
  // that many continuation lines; a line that starts with a TAB after a code
  // line may just as well be the next statement's text.
  bool reach(std::size_t line) {
    Group& group = groups_.back();
    while (group.lines.size() <= line && taken_ < lines_.count() && lines_.startsWithTab(taken_)) {
      group.lines.push_back({lines_.text(taken_++), 0});
    }
    return line < group.lines.size();
  }

  // Where the character at index q of the statement's codes stands now: its
  // group line and the index in that line.
  bool locate(std::size_t q, std::size_t& line, std::size_t& index) const {
    const Group& group = groups_.back();
    line = q / kCodesPerLine;
    if (line >= group.lines.size()) return false;
    const std::size_t prefix = line == 0 ? codesStart_ : 1;
    index = prefix + q % kCodesPerLine + group.lines[line].shift;
    return index < group.lines[line].text.size();
  }

  bool isZero(std::size_t q) {
    std::size_t line = 0, index = 0;
    return reach(q / kCodesPerLine) && locate(q, line, index) && groups_.back().lines[line].text[index] == '0';
  }

  // The placeholder digit at index q becomes the decimal `value`.
  void replaceDigit(std::size_t q, std::uint16_t value) {
    char digits[5];
    replaceAt(q, 1, std::string_view(digits, static_cast<std::size_t>(writeWord(digits, value) - digits)));
  }

  // The two placeholder digits at q and q + 2, on one group line, become the
  // decimal low and high bytes of `value` in one edit; the character between
  // them stays.
  void replacePair(std::size_t q, std::uint16_t value) {
    std::size_t line = 0, index = 0;
    if (!locate(q + 1, line, index)) return;
    char digits[11];
    char* out = writeWord(digits, value & 0xFF);
    *out++ = groups_.back().lines[line].text[index];
    out = writeWord(out, value >> 8);
    replaceAt(q, 3, std::string_view(digits, static_cast<std::size_t>(out - digits)));
  }

  // The `count` characters from index q of the codes become `text`.
  void replaceAt(std::size_t q, std::size_t count, std::string_view text) {
    std::size_t line = 0, index = 0;
    if (!reach(q / kCodesPerLine) || !locate(q, line, index)) return;
    Group::Line& edited = groups_.back().lines[line];
    edited.text.replace(index, count, text);
    edited.shift += text.size() - count;
  }

  Lines lines_;
  std::vector<Group> groups_;  // in line order; the last one is open
  std::size_t taken_ = 0;      // the lines up to the end of the open group
  // Where the codes start in the open group's first line: behind its first
  // TAB; 0 when it has none.
  std::size_t codesStart_ = 0;
};

std::string_view Listing::textOf(const Entry& entry) const {
  return std::string_view(texts_).substr(entry.at + entry.labelSize, entry.textSize);
}

void Listing::appendPart(std::string& out, const Entry& entry, std::size_t part) const {
  const std::string_view texts = std::string_view(texts_).substr(entry.at);
  if (!entry.statement) {
    out += texts.substr(0, entry.textSize);
    return;
  }
  if (part == 0) {
    out += texts.substr(0, entry.labelSize);
    out += '\t';
    out += texts.substr(entry.labelSize, entry.textSize);
    return;
  }
  if (part == 1) {
    char address[6] = {' '};
    out.append(address, static_cast<std::size_t>(writeWord(address + 1, entry.address) - address));
  }
  out += '\t';
  out += texts.substr(entry.labelSize + entry.textSize + (part - 1) * kCodesPerLine,
                      std::min<std::size_t>(kCodesPerLine, entry.codesSize - (part - 1) * kCodesPerLine));
}

std::string Listing::text(std::span<const ListingPatch> patches) const {
  std::vector<Patcher::Group> groups;
  if (!patches.empty()) {
    Patcher patcher(*this);
    for (const ListingPatch& patch : patches) patcher.patch(patch);
    groups = patcher.groups();
  }
  // Each line's text and line end, plus the address and the TABs.
  std::string out;
  out.reserve(texts_.size() + entries_.size() * 12 + 64);
  std::size_t line = 0;
  std::size_t nextGroup = 0;
  std::size_t skipTo = 0;  // the lines before it stand in a group
  for (const Entry& entry : entries_) {
    const std::size_t parts = Lines::partsOf(entry);
    for (std::size_t part = 0; part < parts; ++part, ++line) {
      if (line < skipTo) continue;
      if (nextGroup < groups.size() && groups[nextGroup].first == line) {
        for (const Patcher::Group::Line& edited : groups[nextGroup].lines) {
          out += edited.text;
          out += kLineEnd;
        }
        skipTo = line + groups[nextGroup++].lines.size();
        continue;
      }
      appendPart(out, entry, part);
      out += kLineEnd;
    }
  }
  return out;
}
