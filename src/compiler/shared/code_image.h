// CodeImage: where the bytes of pass 1 go, and the EEPROM blocks they form.
//
// The image owns the LocationCounter (the address of the next stored byte),
// the RunAddress (the address labels receive; TEMPADR moves it alone), the
// small CodeWindow that keeps the latest bytes open for patching, the
// BlockTable of at most 8 blocks, the TraceTable of stepping marks and the
// DeferBuffer that holds back display bytes until their count is known. One
// CodeImage lives in the emit context (emit_context.h) and is reset at the
// start of each run of pass 1.
//
// The member procedures do the mechanics and return an error text (CP852,
// empty when all went well) so that they can be tried on their own; the
// compiler calls the procedures of emitter.h, which route a failure through
// the compile's error procedure. Bytes leave the window for the code file
// "tvx_1.tmp", a work file: while that file is open (the second run) bytes
// are kept and blocks and overlaps tracked; in the pre-pass flushed bytes
// are dropped.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "compiler/shared/work_files.h"
#include "platform/short_str.h"
#include "platform/text.h"

struct Block {
  std::uint16_t start = 0;
  std::uint16_t end = 0;  // one past the last address; 0 marks a free entry
  std::uint16_t send = 1;
  std::uint16_t sum = 0;
};

struct BlockTable {
  static constexpr int kMaxBlocks = 8;
  int count = 0;
  std::array<Block, kMaxBlocks + 1> entries{};  // numbered 1 to 8; [0] unused

  // The block that receives code: block 1 while none was opened.
  Block& current() { return entries[count == 0 ? 1 : count]; }
  const Block& current() const { return entries[count == 0 ? 1 : count]; }
};

struct TraceEntry {
  std::uint16_t address = 0;  // of the mark byte
  std::uint16_t line = 0;     // editor line number minus 1
};

struct TraceTable {
  static constexpr int kCapacity = 50;
  int count = 0;
  std::array<TraceEntry, kCapacity + 1> entries{};  // numbered from 1
  std::uint16_t linesToMark = 0;
  // Set by line preprocessing at the start of every line.
  bool lineStart = false;
  // Raised when a mark was placed; labels defined while it is up name the
  // mark. The label definition lowers it.
  bool markPlaced = false;
};

// A reference made while bytes are held back: its record is written when
// the placeholder is really emitted, because only then its address and
// listing place are known.
struct DeferredReference {
  int position = 0;  // of the first placeholder byte in the buffer
  ShortStr operand;
  std::uint16_t editorLine = 0;
  std::uint16_t statementEnd = 0;
  std::uint16_t sourceLine = 0;
};

// Display bytes held back until their number is known. count 0: closed;
// count 1: open and empty; a byte is stored at position count.
struct DeferBuffer {
  static constexpr int kCapacity = 255;
  int count = 0;
  std::array<std::uint8_t, kCapacity + 1> bytes{};  // positions 1 to 255
  int referenceCount = 0;
  std::array<DeferredReference, kCapacity / 2 + 1> references;

  bool open() const { return count != 0; }
  int size() const { return count == 0 ? 0 : count - 1; }
  // Notes a reference whose placeholder is the next byte; false when full.
  bool holdReference(const ShortStr& operand, std::uint16_t editorLine, std::uint16_t statementEnd,
                     std::uint16_t sourceLine);
};

inline constexpr std::uint8_t kTraceMark = 63;

namespace code_image_detail {
// A code byte's listing text: a blank and its decimal value, padded to four
// characters so that it is copied in one piece.
struct ByteCodeText {
  std::array<char, 4> chars{};
  std::uint8_t size = 0;
};

// The texts of all 256 bytes, worked out once, so that storing a byte
// inlines a copy instead of a conversion.
inline constexpr std::array<ByteCodeText, 256> kByteCodeTexts = [] {
  std::array<ByteCodeText, 256> texts{};
  for (int byte = 0; byte < 256; ++byte) {
    ByteCodeText& text = texts[static_cast<std::size_t>(byte)];
    text.chars[0] = ' ';
    text.size = static_cast<std::uint8_t>(writeWord(text.chars.data() + 1, static_cast<std::uint16_t>(byte)) -
                                          text.chars.data());
  }
  return texts;
}();
}  // namespace code_image_detail

// The listing text of the current statement's code bytes: each byte as a
// blank and its decimal value, and what the statement compilers add behind
// them. Every code byte appends here, so the text is kept in place; like a
// ShortStr it never holds more than 255 characters and cuts what does not
// fit.
class ListingCodeText {
 public:
  static constexpr std::size_t kCapacity = ShortStr::kCapacity;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view view() const { return {chars_.data(), size_}; }
  operator std::string_view() const { return view(); }
  std::string str() const { return std::string(view()); }

  void clear() { size_ = 0; }
  ListingCodeText& operator=(std::string_view text);
  ListingCodeText& operator+=(std::string_view more);
  // A blank and the decimal value of `byte`.
  void appendByte(std::uint8_t byte) {
    const code_image_detail::ByteCodeText& text = code_image_detail::kByteCodeTexts[byte];
    if (kCapacity - size_ < text.chars.size()) {
      *this += std::string_view(text.chars.data(), text.size);
      return;
    }
    std::memcpy(chars_.data() + size_, text.chars.data(), text.chars.size());
    size_ += text.size;
  }
  // The number behind the last blank becomes the decimal value of `byte`;
  // nothing changes when there is no blank.
  void replaceLastNumber(std::uint8_t byte);

  friend bool operator==(const ListingCodeText& a, std::string_view b) { return a.view() == b; }

 private:
  std::array<char, kCapacity> chars_{};
  std::size_t size_ = 0;
};

struct CodeImage {
  // The first address that can no longer be written.
  static constexpr std::uint32_t kEepromLimit = 65530;
  // The window of pass 1 is flushed in steps of 25 once it holds more than
  // 30 bytes, so at least the last 6 stay patchable.
  static constexpr int kFlushAbove = 30;
  static constexpr int kFlushStep = 25;
  // Room the second pass needs for a chunk and a placeholder behind it.
  static constexpr int kWindowStorage = 62;

  std::uint16_t LocationCounter = 0;
  std::uint16_t RunAddress = 0;
  std::uint16_t WindowBase = 0;
  // The bytes from WindowBase on; those behind the window's fill are never
  // read.
  std::array<std::uint8_t, kWindowStorage> window{};
  BlockTable blocks;
  TraceTable trace;
  DeferBuffer defer;
  // The bytes of the current statement, each as a blank and its decimal value.
  ListingCodeText ListingCodes;

  // Back to the state at the start of a run.
  void resetForRun(bool prePass);

  // Stores one byte at the LocationCounter.
  std::string_view EmitByte(std::uint8_t byte, WorkFile& codeFile) {
    if (LocationCounter >= kEepromLimit) return outsideEeprom();
    window[static_cast<std::size_t>(LocationCounter - WindowBase)] = byte;
    ++LocationCounter;
    ++RunAddress;
    if (windowFill() > kFlushAbove) FlushCodeWindow(kFlushStep, codeFile);
    ListingCodes.appendByte(byte);
    if (!codeFile.open) return {};
    blocks.current().end = LocationCounter;
    // Only a program with ORG has earlier blocks to overlap.
    return blocks.count > 1 ? earlierBlockOverlap() : std::string_view();
  }
  // Moves the oldest n window bytes to the code file.
  void FlushCodeWindow(int n, WorkFile& codeFile);
  // Everything still in the window to the code file.
  void flushAll(WorkFile& codeFile) { FlushCodeWindow(windowFill(), codeFile); }

  // Number of bytes stored since the window base (those that can be patched).
  int windowFill() const { return LocationCounter - WindowBase; }
  // The k-th byte from the end (k = 1 is the last stored byte); 0 when the
  // window does not hold it.
  std::uint8_t lastByte(int k = 1) const;
  // Replaces the last stored byte and the last number of ListingCodes.
  void replaceLastByte(std::uint8_t byte);
  // Puts `byte` in front of the last stored byte, which moves up by one.
  std::string_view insertBeforeLastByte(std::uint8_t byte, WorkFile& codeFile);

  // ORG: opens a new block at `address`; `kind` is the OperandKind.
  std::string_view startBlock(std::uint16_t address, std::uint16_t kind, WorkFile& codeFile);
  // TEMPADR: labels from now on receive `address`.
  std::string_view setRunAddress(std::uint16_t address, std::uint16_t kind);
  // OFFMOVE: the current block is compiled but not downloaded.
  void clearSendFlag() { blocks.current().send = 0; }

 private:
  static std::string_view outsideEeprom();
  // The error for the byte just stored when an earlier block holds its
  // address; empty when none does.
  std::string_view earlierBlockOverlap() const;
};
