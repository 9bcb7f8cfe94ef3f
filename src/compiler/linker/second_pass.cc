#include "compiler/linker/second_pass.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "compiler/expr/constants.h"
#include "compiler/expr/expression_context.h"
#include "compiler/shared/compile_observer.h"
#include "platform/cp852.h"
#include "platform/text.h"

namespace {

// Copies the code stream block by block, chunk by chunk, summing the bytes
// of each block and adding block 1's checksum trailer. The ends and sums go
// into the copier's own block table, which the result carries.
class CodeCopier {
 public:
  CodeCopier(const LinkInput& link, CompileObserver& observer)
      : observer_(observer),
        prologue_(link.prologue),
        blocks_(link.blocks),
        input_(link.code),
        editorLines_(std::max<std::uint16_t>(link.editorLines, 1)),
        lastBlock_(std::max(blocks_.count, 1)) {
    // The code and block 1's trailer.
    output_.reserve(input_.size() + 3);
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
    observer_.reportProgress(static_cast<std::uint16_t>(output_.size() / perLine + editorLines_ - 1));
  }

  void finishBlock() {
    Block& current = blocks_.entries[static_cast<std::size_t>(block_)];
    if (block_ == 1) {
      if (prologue_) {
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
    if (target && *target >= chunkStart + 59 && *target <= chunkStart + 60)
      chunk = std::min<std::size_t>(62, remaining);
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

  CompileObserver& observer_;
  bool prologue_;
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
bool trailerOverlapsBlock(const LinkInput& link) {
  if (!link.prologue) return false;
  const BlockTable& blocks = link.blocks;
  const int trailerStart = blocks.entries[1].end;
  const int trailerEnd = trailerStart + 3;
  for (int k = 2; k <= blocks.count; ++k) {
    const Block& block = blocks.entries[static_cast<std::size_t>(k)];
    if (block.start < trailerEnd && block.end > trailerStart) return true;
  }
  return false;
}

// Fills the placeholders of the records in the copy, notes the SUMBLOCK
// places and where the listing shows the values; touches nothing of the
// names but what evaluating an operand touches.
Stop fillPlaceholders(const LinkInput& link, ExpressionContext& names, CompileObserver& observer, CodeCopier& copier,
                      std::vector<ListingPatch>& patches, std::array<long, BlockTable::kMaxBlocks + 2>& sumPlaces) {
  // Stepping starts at address 54 instead of 121: the prologue's jump at 6.
  if (link.traced && copier.advanceTo(7)) {
    copier.set(7, 54);
    copier.set(8, 0);
  }
  const ReferenceFile& records = link.references;
  for (std::size_t k = 0; k < records.size(); ++k) {
    const ReferenceRecord record = records[k];
    // Only what was copied so far reaches the code file.
    if (observer.escapePressed()) return Stop{Stop::Kind::Escape};
    const std::string_view name = record.operand;
    std::uint16_t value = 0;
    if (name.starts_with(':')) {
      int index = names.names.names.find(name);
      if (index < 0) return Stop{Stop::Kind::Failed, record, ShortStr(name) + "  neznámé jméno"_cp852, false};
      value = names.names.names.entries[static_cast<std::size_t>(index)].value;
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
      value = EvalConstOperand(names, name, pos, kind);
      if (kind != kByte && kind != kWord) {
        return Stop{Stop::Kind::Failed, record, ShortStr(name) + "  neznámé jméno"_cp852, true};
      }
    }
    // Records behind the end of the code are not processed.
    if (!copier.advanceTo(record.address)) break;
    copier.set(record.address, static_cast<std::uint8_t>(value & 0xFF));
    copier.set(static_cast<std::uint16_t>(record.address + 1), static_cast<std::uint8_t>(value >> 8));
    if (!(link.traced && record.address < 8)) patches.push_back({record.listingLine, record.listingColumn, value});
  }
  copier.finish();
  if (observer.escapePressed()) return Stop{Stop::Kind::Escape};
  return Stop{};
}

}  // namespace

LinkResult linkCode(const LinkInput& link, ExpressionContext& names, CompileObserver& observer) {
  LinkResult result;
  if (trailerOverlapsBlock(link)) {
    result.stop = LinkResult::Stop::Overlap;
    result.blocks = link.blocks;
    return result;
  }
  CodeCopier copier(link, observer);
  std::array<long, BlockTable::kMaxBlocks + 2> sumPlaces;
  sumPlaces.fill(-1);
  const Stop stop = fillPlaceholders(link, names, observer, copier, result.listingPatches, sumPlaces);
  result.blocks = copier.blocks();
  result.code = std::move(copier.output());
  switch (stop.kind) {
    case Stop::Kind::Escape:
      result.stop = LinkResult::Stop::Escape;
      return result;
    case Stop::Kind::Failed:
      result.stop = LinkResult::Stop::Failed;
      result.message = stop.message;
      result.editorLine = stop.record.editorLine;
      result.errorColumn = stop.record.statementEnd;
      result.writesCopiedCode = stop.writesCopiedCode;
      return result;
    case Stop::Kind::None:
      break;
  }
  if (result.blocks.count == 0) result.blocks.count = 1;
  for (int b = 1; b <= BlockTable::kMaxBlocks; ++b) {
    const long place = sumPlaces[static_cast<std::size_t>(b)];
    if (place < 0 || static_cast<std::size_t>(place) >= result.code.size()) continue;
    // The byte makes the block's sum a multiple of 256.
    const std::uint16_t sum = result.blocks.entries[static_cast<std::size_t>(b)].sum;
    result.code[static_cast<std::size_t>(place)] = static_cast<char>((0 - sum) & 0xFF);
    result.summed = true;
  }
  return result;
}
