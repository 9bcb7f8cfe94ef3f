#include "linker/second_pass.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "compiler/compile_context.h"
#include "compiler/names/names.h"
#include "compiler/expr/constants.h"
#include "compiler/shared/reference_record.h"
#include "platform/cp852.h"
#include "platform/files.h"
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

// Copies the code stream block by block, chunk by chunk, summing the bytes
// of each block and adding block 1's checksum trailer. The ends and sums go
// into the copier's own block table, which the pass takes over once the
// listing is written.
class CodeCopier {
 public:
  CodeCopier(CompileContext& ctx, std::string_view input, std::uint16_t editorLines)
      : ctx_(ctx),
        blocks_(ctx.code.blocks),
        input_(input),
        editorLines_(std::max<std::uint16_t>(editorLines, 1)),
        lastBlock_(std::max(blocks_.count, 1)) {
    // The code and block 1's trailer.
    output_.reserve(input.size() + 3);
  }

  // Brings the bytes at `address` and `address + 1` into the buffer; false
  // when the code ends before them.
  bool advanceTo(std::uint16_t address) {
    for (;;) {
      if (holds(address)) return true;
      // A placeholder that starts on the chunk's last byte keeps that byte
      // in the buffer, so that both of its bytes are patched together.
      if (bufferSize_ > 0 && address == bufferBase_ + bufferSize_ - 1 && carryLastByte()) continue;
      if (!nextChunk(address)) return false;
    }
  }
  // Copies everything that is left.
  void finish() {
    while (nextChunk(std::nullopt)) {
    }
  }
  // The block whose bytes the buffer holds.
  const Block& block() const { return blocks_.entries[static_cast<std::size_t>(block_)]; }
  int blockNumber() const { return block_; }
  const BlockTable& blocks() const { return blocks_; }
  void set(std::uint16_t address, std::uint8_t byte) {
    buffer_[static_cast<std::size_t>(address - bufferBase_)] = byte;
  }
  std::string& output() { return output_; }
  // Stream offset of `address` in the block that holds it, for a later copy.
  std::size_t offsetOf(std::uint16_t address) const {
    return outputBase_ + static_cast<std::size_t>(address - bufferBase_);
  }

 private:
  bool holds(std::uint16_t address) const {
    return bufferSize_ >= 2 && address >= bufferBase_ &&
           static_cast<std::size_t>(address) + 1 < static_cast<std::size_t>(bufferBase_) + bufferSize_;
  }

  void writeBuffer() {
    output_.append(reinterpret_cast<const char*>(buffer_.data()), bufferSize_);
    // Summed wide, the low 16 bits are the same as summed with wrapping.
    unsigned sum = sum_;
    for (std::size_t k = 0; k < bufferSize_; ++k) sum += buffer_[k];
    sum_ = static_cast<std::uint16_t>(sum);
    bufferSize_ = 0;
    const auto perLine = std::max<std::size_t>(input_.size() / editorLines_, 1);
    ctx_.observer.updateProgress(static_cast<std::uint16_t>(output_.size() / perLine + editorLines_ - 1));
  }

  void finishBlock() {
    Block& current = blocks_.entries[static_cast<std::size_t>(block_)];
    if (block_ == 1) {
      if (!ctx_.driver.FirstStatementIsData) {
        sum_ = static_cast<std::uint16_t>(sum_ + kTraceMark);
        output_ += static_cast<char>(kTraceMark);
        output_ += static_cast<char>(sum_ & 0xFF);
        output_ += static_cast<char>(sum_ >> 8);
        current.end = static_cast<std::uint16_t>(current.end + 3);
      } else if (output_.size() >= 2) {
        sum_ = static_cast<std::uint16_t>(sum_ - static_cast<unsigned char>(output_[output_.size() - 1]) -
                                          static_cast<unsigned char>(output_[output_.size() - 2]));
      }
    }
    current.sum = sum_;
    sum_ = 0;
    ++block_;
    readInBlock_ = 0;
  }

  // Writes all but the buffer's last byte and reads the rest of the block's
  // next chunk behind it; false when the block has no byte left.
  bool carryLastByte() {
    const Block& current = block();
    const std::size_t length = current.end - current.start;
    if (readInBlock_ >= length || inputPos_ >= input_.size()) return false;
    const std::uint8_t last = buffer_[bufferSize_ - 1];
    --bufferSize_;
    writeBuffer();
    const std::size_t more = std::min({std::size_t{60}, length - readInBlock_, input_.size() - inputPos_});
    outputBase_ = output_.size();
    buffer_[0] = last;
    std::memcpy(buffer_.data() + 1, input_.data() + inputPos_, more);
    inputPos_ += more;
    readInBlock_ += more;
    bufferBase_ = static_cast<std::uint16_t>(current.start + readInBlock_ - more - 1);
    bufferSize_ = more + 1;
    return true;
  }

  // Writes the buffer and reads the next chunk; false at the end of the code.
  bool nextChunk(std::optional<std::uint16_t> target) {
    writeBuffer();
    for (;;) {
      if (block_ > lastBlock_) return false;
      const Block& current = block();
      const std::size_t length = current.end >= current.start ? current.end - current.start : 0;
      if (readInBlock_ < length) break;
      finishBlock();
    }
    const Block& current = block();
    const std::size_t length = current.end - current.start;
    const std::size_t remaining = length - readInBlock_;
    const auto chunkStart = static_cast<std::uint16_t>(current.start + readInBlock_);
    std::size_t chunk = std::min<std::size_t>(60, remaining);
    // A placeholder across the chunk's end would be split between two chunks.
    if (target && *target >= chunkStart + 59 && *target <= chunkStart + 60) chunk = std::min<std::size_t>(62, remaining);
    chunk = std::min(chunk, input_.size() > inputPos_ ? input_.size() - inputPos_ : 0);
    if (chunk == 0) {
      readInBlock_ = length;  // the code file ended early
      return nextChunk(target);
    }
    outputBase_ = output_.size();
    std::memcpy(buffer_.data(), input_.data() + inputPos_, chunk);
    inputPos_ += chunk;
    bufferSize_ = chunk;
    bufferBase_ = chunkStart;
    readInBlock_ += chunk;
    return true;
  }

  CompileContext& ctx_;
  BlockTable blocks_;
  std::string_view input_;
  std::uint16_t editorLines_;
  int lastBlock_;
  int block_ = 1;
  std::size_t readInBlock_ = 0;
  std::size_t inputPos_ = 0;
  std::array<std::uint8_t, CodeImage::kWindowStorage> buffer_{};
  std::size_t bufferSize_ = 0;
  std::uint16_t bufferBase_ = 0;
  std::size_t outputBase_ = 0;
  std::string output_;
  std::uint16_t sum_ = 0;
};

bool isPseudoName(std::string_view name) { return name == "LENBLOCK" || name == "ORG" || name == "SUMBLOCK"; }

// Where the records' loop stopped short, if it did.
struct Stop {
  enum class Kind { None, Escape, Failed };
  Kind kind = Kind::None;
  // Failed: the record that made the reference and the message; whether the
  // code copied so far is written out first.
  ReferenceRecord record;
  ShortStr message;
  bool writesCopiedCode = false;
};

// Block 1's checksum trailer (three bytes) goes behind its last byte; a later
// block that starts there would overwrite it in the module, or be
// overwritten by it, whichever is sent last.
bool trailerOverlapsBlock(const CompileContext& ctx) {
  if (ctx.driver.FirstStatementIsData) return false;
  const BlockTable& blocks = ctx.code.blocks;
  const int trailerStart = blocks.entries[1].end;
  const int trailerEnd = trailerStart + 3;
  for (int k = 2; k <= blocks.count; ++k) {
    const Block& block = blocks.entries[static_cast<std::size_t>(k)];
    if (block.start < trailerEnd && block.end > trailerStart) return true;
  }
  return false;
}

// Fills the placeholders of `records` in the copy, notes the SUMBLOCK
// places and patches the listing; touches nothing of the context but the
// observer and what evaluating an operand touches.
Stop fillPlaceholders(CompileContext& ctx, const ReferenceFile& records, CodeCopier& copier,
                      ListingPatcher& listing, std::array<long, BlockTable::kMaxBlocks + 2>& sumPlaces) {
  const bool traced = ctx.code.trace.count > 0;
  // Stepping starts at address 54 instead of 121: the prologue's jump at 6.
  if (traced && copier.advanceTo(7)) {
    copier.set(7, 54);
    copier.set(8, 0);
  }
  for (std::size_t k = 0; k < records.size(); ++k) {
    const ReferenceRecord record = records[k];
    // Only what was copied so far reaches the code file.
    if (ctx.observer.escapePressed()) return Stop{Stop::Kind::Escape};
    const std::string_view name = record.operand;
    std::uint16_t value = 0;
    if (name.starts_with(':')) {
      int index = ctx.names.names.find(name);
      if (index < 0) return Stop{Stop::Kind::Failed, record, ShortStr(name) + "  neznámé jméno"_cp852, false};
      value = ctx.names.names.entries[static_cast<std::size_t>(index)].value;
    } else if (isPseudoName(name)) {
      if (!copier.advanceTo(record.address)) break;
      const Block& block = copier.block();
      if (name == "SUMBLOCK") {
        long& place = sumPlaces[static_cast<std::size_t>(copier.blockNumber())];
        if (place >= 0) return Stop{Stop::Kind::Failed, record, "SUMBLOCK se nesmí v bloku opakovat"_cp852, true};
        place = static_cast<long>(copier.offsetOf(record.address));
        continue;
      }
      value = name == "ORG" ? block.start : static_cast<std::uint16_t>(block.end - block.start);
    } else {
      std::size_t pos = 1;
      OperandKind kind = kMissing;
      value = EvalConstOperand(ctx, name, pos, kind);
      if (kind != kByte && kind != kWord) {
        return Stop{Stop::Kind::Failed, record, ShortStr(name) + "  neznámé jméno"_cp852, true};
      }
    }
    // Records behind the end of the code are not processed.
    if (!copier.advanceTo(record.address)) break;
    copier.set(record.address, static_cast<std::uint8_t>(value & 0xFF));
    copier.set(static_cast<std::uint16_t>(record.address + 1), static_cast<std::uint8_t>(value >> 8));
    if (!(traced && record.address < 8)) listing.patch(record.listingLine, record.listingColumn, value);
  }
  copier.finish();
  if (ctx.observer.escapePressed()) return Stop{Stop::Kind::Escape};
  return Stop{};
}

void writeFile(CompileContext& ctx, std::string_view name, std::string_view bytes) {
  if (!ctx.files.writeWorkFile(name, bytes)) reportError(ctx, (ShortStr("nelze zapsat soubor "_cp852) + name).view());
}

}  // namespace

void SecondPass(CompileContext& ctx, std::uint16_t editorLines) {
  WorkFile& listingFile = ctx.work.listing;
  if (trailerOverlapsBlock(ctx)) {
    if (closeWorkFile(ctx, listingFile, WorkFiles::kListingName)) reportError(ctx, "překrytí bloku"_cp852);
    return;
  }
  CodeCopier copier(ctx, ctx.work.code.bytes, editorLines);
  ListingPatcher listing(listingFile.bytes);
  std::array<long, BlockTable::kMaxBlocks + 2> sumPlaces;
  sumPlaces.fill(-1);
  const Stop stop = fillPlaceholders(ctx, ctx.work.references, copier, listing, sumPlaces);

  // The listing goes first, patched only when the pass gets through: a
  // listing that cannot be written stops the compile before any result of
  // this pass is kept.
  if (stop.kind == Stop::Kind::None && listing.patched()) listing.finish();
  if (!closeWorkFile(ctx, listingFile, WorkFiles::kListingName)) return;
  ctx.code.blocks = copier.blocks();
  std::string& linked = copier.output();
  switch (stop.kind) {
    case Stop::Kind::Escape:
      // A stop that leaves the code file unwritten is no quiet one.
      writeFile(ctx, WorkFiles::kLinkedName, linked);
      stopByUser(ctx);
      return;
    case Stop::Kind::Failed:
      // The editor shows the statement that made the reference; the code
      // copied so far is left behind it, and a failure to write it would
      // hide the reason the compile failed.
      ctx.driver.EditorLine = stop.record.editorLine;
      reportError(ctx, stop.message);
      ctx.errorColumn = stop.record.statementEnd;
      if (stop.writesCopiedCode) (void)ctx.files.writeWorkFile(WorkFiles::kLinkedName, linked);
      return;
    case Stop::Kind::None:
      break;
  }
  if (ctx.code.blocks.count == 0) ctx.code.blocks.count = 1;

  bool summed = false;
  for (int b = 1; b <= BlockTable::kMaxBlocks; ++b) {
    const long place = sumPlaces[static_cast<std::size_t>(b)];
    if (place < 0 || static_cast<std::size_t>(place) >= linked.size()) continue;
    // The byte makes the block's sum a multiple of 256.
    const std::uint16_t sum = ctx.code.blocks.entries[static_cast<std::size_t>(b)].sum;
    linked[static_cast<std::size_t>(place)] = static_cast<char>((0 - sum) & 0xFF);
    summed = true;
  }
  writeFile(ctx, WorkFiles::kLinkedName, linked);
  if (!ctx.ok()) return;
  // With SUMBLOCK the linked code went through a fresh "tvx_1.tmp" that
  // then took the name "tvx_2.tmp". One left behind holds only a stale copy
  // that nothing reads, so a failure to remove it fails nothing.
  if (summed) (void)ctx.files.remove(WorkFiles::kCodeName);
  ctx.work.linked = std::move(linked);
}
