#include "compiler/linker/listing_patcher.h"

#include <cstring>
#include <limits>
#include <string_view>

#include "platform/text.h"

namespace {

constexpr std::size_t kCodesPerLine = 65;

// Writes patched values into the code lines of the statements that made
// the references. Lines are the pieces between CR LF pairs. The code line
// being patched (the pending group, with its continuation lines) is copied
// out and edited on its own; the listing itself is left alone until finish()
// puts the edited groups in, so the text between them never moves twice.
class ListingPatcher {
 public:
  // `listing` must outlive the patcher and not change before finish().
  explicit ListingPatcher(std::string& listing) : listing_(listing) {}

  // The placeholder of the statement whose text is line `listingLine`, at
  // `column` of its code line, becomes the decimal bytes of `value`.
  void patch(std::uint16_t listingLine, std::uint16_t column, std::uint16_t value) {
    if (listingLine == 0) return;
    if (!havePending_ || listingLine != pendingLine_) {
      if (listingLine < taken_ + (havePending_ ? 1 : 0) || !openPending(listingLine)) return;
    }
    if (codesStart_ == 0) return;
    const long low = static_cast<long>(column) + 4 - static_cast<long>(codesStart_);
    if (low < 0) return;
    // Both digits must still read 0, or the column does not name them.
    if (!isZero(static_cast<std::size_t>(low)) || !isZero(static_cast<std::size_t>(low) + 2)) return;
    const auto first = static_cast<std::size_t>(low);
    if (first / kCodesPerLine == (first + 2) / kCodesPerLine) {
      replacePair(first, value);
    } else {
      replaceDigit(first, value & 0xFF);
      replaceDigit(first + 2, value >> 8);
    }
    patched_ = true;
  }

  bool patched() const { return patched_; }

  // Patches the listing, and ends its last line in CR LF. The listing
  // grows once; from its end backwards each piece moves to its place.
  void finish() {
    closeGroup();
    const std::string_view rest = std::string_view(listing_).substr(next_);
    const bool endsLine = !rest.empty() && !rest.ends_with(kLineEnd);
    std::size_t size = listing_.size() + (endsLine ? kLineEnd.size() : 0);
    for (const Splice& splice : splices_) size += splice.size - (splice.end - splice.start);
    std::size_t from = listing_.size();
    listing_.resize(size);
    char* const text = listing_.data();
    std::size_t to = size;
    if (endsLine) {
      to -= kLineEnd.size();
      std::memcpy(text + to, kLineEnd.data(), kLineEnd.size());
    }
    for (auto splice = splices_.rbegin(); splice != splices_.rend(); ++splice) {
      to -= from - splice->end;
      std::memmove(text + to, text + splice->end, from - splice->end);
      to -= splice->size;
      std::memcpy(text + to, groups_.data() + splice->at, splice->size);
      from = splice->start;
    }
    // The text in front of the first group stays where it is.
  }

 private:
  static constexpr std::string_view kLineEnd = "\r\n";

  // A line of the pending group: where it stands in groups_, and
  // how much its patches have lengthened it.
  struct GroupLine {
    std::size_t start = 0;
    std::size_t size = 0;
    std::size_t shift = 0;
  };

  // The offset in the listing behind the line that starts at `at`: behind
  // the first CR LF from `at` on, found by its LF.
  std::size_t lineEndAfter(std::size_t at) const {
    const char* const text = listing_.data();
    const std::size_t size = listing_.size();
    for (std::size_t from = at + 1; from < size;) {
      const void* found = std::memchr(text + from, kLineEnd[1], size - from);
      if (found == nullptr) break;
      const auto lf = static_cast<std::size_t>(static_cast<const char*>(found) - text);
      if (text[lf - 1] == kLineEnd[0]) return lf + 1;
      from = lf + 1;
    }
    return size;
  }

  // Copies the line at next_ into the group, ended in CR LF.
  void takeLine() {
    const std::size_t after = lineEndAfter(next_);
    const std::string_view line = std::string_view(listing_).substr(next_, after - next_);
    const bool ended = line.ends_with(kLineEnd);
    group_.push_back(GroupLine{groups_.size(), line.size() - (ended ? kLineEnd.size() : 0), 0});
    groups_.append(line);
    if (!ended) groups_.append(kLineEnd);
    next_ = after;
    ++taken_;
  }

  std::string_view groupLine(std::size_t k) const {
    return std::string_view(groups_).substr(group_[k].start, group_[k].size);
  }

  // The pending group's text replaces its lines in the finished listing.
  void closeGroup() {
    if (havePending_) splices_.push_back(Splice{groupStart_, next_, groupAt_, groups_.size() - groupAt_});
  }

  // The code line after text line n becomes the pending group, and the
  // group before it is closed; false (and nothing changed) when the listing
  // has no line n. Continuation lines join only when a placeholder lies in
  // them: a line that starts with a TAB after a code line may just as well
  // be the next statement's text.
  bool openPending(std::uint16_t n) {
    if (n >= lineCount_) return false;
    std::size_t at = next_;
    std::size_t line = taken_;
    for (; line < n && at < listing_.size(); ++line) at = lineEndAfter(at);
    if (at == listing_.size()) {
      lineCount_ = line;  // the search has passed every line
      return false;
    }
    closeGroup();
    next_ = at;
    groupStart_ = at;
    groupAt_ = groups_.size();
    taken_ = n;
    havePending_ = true;
    pendingLine_ = n;
    group_.clear();
    takeLine();
    // Patches land behind the code line's first TAB, which so stays put.
    const std::size_t tab = groupLine(0).find('\t');
    codesStart_ = tab == std::string_view::npos ? 0 : tab + 1;
    return true;
  }

  // Takes continuation lines into the pending group until it has line
  // `line`. A placeholder that far into the codes means the codes did run
  // on into that many continuation lines.
  bool reach(std::size_t line) {
    while (group_.size() <= line && next_ < listing_.size() && listing_[next_] == '\t') takeLine();
    return line < group_.size();
  }

  // Where the character at index q of the statement's listing codes stands
  // now: its group line and the index in that line.
  bool locate(std::size_t q, std::size_t& line, std::size_t& index) const {
    line = q / kCodesPerLine;
    if (line >= group_.size()) return false;
    std::size_t prefix = line == 0 ? codesStart_ : 1;
    index = prefix + q % kCodesPerLine + group_[line].shift;
    return index < group_[line].size;
  }

  bool isZero(std::size_t q) {
    std::size_t line = 0, index = 0;
    return reach(q / kCodesPerLine) && locate(q, line, index) && groups_[group_[line].start + index] == '0';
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
    *out++ = groups_[group_[line].start + index];
    out = writeWord(out, value >> 8);
    replaceAt(q, 3, std::string_view(digits, static_cast<std::size_t>(out - digits)));
  }

  // The `count` characters from index q of the codes become `text`.
  void replaceAt(std::size_t q, std::size_t count, std::string_view text) {
    std::size_t line = 0, index = 0;
    if (!reach(q / kCodesPerLine) || !locate(q, line, index)) return;
    const std::size_t at = group_[line].start + index;
    // Text of the same length takes the placeholder's place; nothing behind
    // it moves.
    if (text.size() == count) {
      std::memcpy(groups_.data() + at, text.data(), count);
      return;
    }
    groups_.replace(at, count, text);
    const std::size_t growth = text.size() - count;
    group_[line].size += growth;
    group_[line].shift += growth;
    for (std::size_t k = line + 1; k < group_.size(); ++k) group_[k].start += growth;
  }

  // An edited group: it stands for the listing from start to end and is
  // `size` characters of groups_ from `at`.
  struct Splice {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t at = 0;
    std::size_t size = 0;
  };

  std::string& listing_;
  // The listing up to next_ is dealt with: taken_ lines of it.
  std::size_t next_ = 0;
  std::size_t taken_ = 0;
  // The number of lines of the listing, once a search has reached its end.
  std::size_t lineCount_ = std::numeric_limits<std::size_t>::max();
  // The texts of the groups, in listing order; the pending group's text
  // is the last, from groupAt_ on, and stands for the listing from
  // groupStart_ to next_.
  std::string groups_;
  std::size_t groupAt_ = 0;
  std::size_t groupStart_ = 0;
  std::vector<Splice> splices_;
  bool havePending_ = false;
  std::uint16_t pendingLine_ = 0;
  std::vector<GroupLine> group_;
  // Where the codes start in the group's first line: behind its first TAB;
  // 0 when it has none.
  std::size_t codesStart_ = 0;
  bool patched_ = false;
};

}  // namespace

bool patchListing(std::string& listing, const std::vector<ListingPatch>& patches) {
  ListingPatcher patcher(listing);
  for (const ListingPatch& patch : patches) patcher.patch(patch.listingLine, patch.listingColumn, patch.value);
  if (!patcher.patched()) return false;
  patcher.finish();
  return true;
}
