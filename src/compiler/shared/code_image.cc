/*
 * Maintains the window of recent code bytes, the block table and the listing text that EmitByte
 * feeds. The window's fill is LocationCounter minus WindowBase, so flushing advances only the
 * base, and a jump to another address must flush first.
 */
#include "compiler/shared/code_image.h"

#include <algorithm>

#include "platform/cp852.h"

void CodeImage::resetForRun(bool /*prePass*/) {
  LocationCounter = 0;
  RunAddress = 0;
  WindowBase = 0;
  window.fill(0);
  blocks = BlockTable{};
  trace = TraceTable{};
  defer = DeferBuffer{};
  ListingCodes.clear();
}

ListingCodeText& ListingCodeText::operator=(std::string_view text) {
  size_ = 0;
  return *this += text;
}

ListingCodeText& ListingCodeText::operator+=(std::string_view more) {
  const std::size_t count = std::min(more.size(), kCapacity - size_);
  // memmove allows the added text to be a view into this same buffer, also when operator= has just
  // set the size to 0.
  std::memmove(chars_.data() + size_, more.data(), count);
  size_ += count;
  return *this;
}

void ListingCodeText::replaceLastNumber(std::uint8_t byte) {
  const std::size_t blank = view().rfind(' ');
  if (blank == std::string_view::npos) return;
  // Cutting at the blank drops it too, and appendByte() puts it back: " 12 200" with byte 7
  // becomes " 12 7".
  size_ = blank;
  appendByte(byte);
}

std::string_view CodeImage::outsideEeprom() { return "zápis mimo eeprom"_cp852; }

std::string_view CodeImage::earlierBlockOverlap() const {
  for (int i = 1; i < blocks.count; ++i) {
    const Block& earlier = blocks.entries[static_cast<std::size_t>(i)];
    // The byte just stored lies at LocationCounter - 1, and end is exclusive: for a block from 100
    // to 110, address 109 overlaps and 110 does not.
    if (earlier.start <= LocationCounter - 1 && LocationCounter <= earlier.end) return "překrytí bloku"_cp852;
  }
  return {};
}

void CodeImage::FlushCodeWindow(int n, WorkFile& codeFile) {
  const int fill = windowFill();
  n = std::clamp(n, 0, fill);
  if (codeFile.open) codeFile.bytes.append(reinterpret_cast<const char*>(window.data()), static_cast<std::size_t>(n));
  // The remaining bytes slide to the front, so window[0] again belongs to WindowBase. With 31
  // bytes and n = 25, 6 remain.
  std::copy(window.begin() + n, window.begin() + fill, window.begin());
  WindowBase = static_cast<std::uint16_t>(WindowBase + n);
}

bool DeferBuffer::holdReference(const ShortStr& operand, std::uint16_t editorLine, std::uint16_t statementEnd,
                                std::uint16_t sourceLine) {
  if (referenceCount >= static_cast<int>(references.size())) return false;
  references[static_cast<std::size_t>(referenceCount++)] =
      DeferredReference{count, operand, editorLine, statementEnd, sourceLine};
  return true;
}

std::uint8_t CodeImage::lastByte(int k) const {
  if (k < 1 || k > windowFill()) return 0;
  return window[windowFill() - k];
}

void CodeImage::replaceLastByte(std::uint8_t byte) {
  if (windowFill() < 1) return;
  window[windowFill() - 1] = byte;
  ListingCodes.replaceLastNumber(byte);
}

std::string_view CodeImage::insertBeforeLastByte(std::uint8_t byte, WorkFile& codeFile) {
  if (windowFill() < 1) return EmitByte(byte, codeFile);
  // The last byte must be read before it is replaced; emitting it again advances the counters and
  // adds its number to the listing.
  std::uint8_t moved = lastByte();
  replaceLastByte(byte);
  return EmitByte(moved, codeFile);
}

std::string_view CodeImage::startBlock(std::uint16_t address, std::uint16_t kind, WorkFile& codeFile) {
  if (address > kEepromLimit) return "zápis mimo rozsah eeprom"_cp852;
  if (kind != 1 && kind != 2) return "chybndá adresa začástku bloku"_cp852;
  if (blocks.count > 0) {
    // EmitByte tracks the end only while the code file is open, so the block is closed here for
    // both runs.
    blocks.entries[blocks.count].end = LocationCounter;
  } else if (LocationCounter != 0) {
    // Code stored before the first ORG becomes block 1, starting at 0: after 20 bytes it covers 0
    // to 20, and the new block is number 2.
    blocks.count = 1;
    blocks.entries[1].end = LocationCounter;
  }
  if (blocks.count == BlockTable::kMaxBlocks) return "povoleno max. 8 bloků"_cp852;
  ++blocks.count;
  blocks.entries[blocks.count].start = address;
  blocks.entries[blocks.count].end = address;
  // Must precede the address change, because the fill is computed from the old LocationCounter and
  // WindowBase.
  flushAll(codeFile);
  WindowBase = LocationCounter = RunAddress = address;
  return {};
}

std::string_view CodeImage::setRunAddress(std::uint16_t address, std::uint16_t kind) {
  if (address > kEepromLimit) return "zápis mimo rozsah eeprom"_cp852;
  if (kind != 1 && kind != 2) return "chybná adresa příštího umístění"_cp852;
  // LocationCounter stays put, so bytes are still stored in sequence while labels count from the
  // new address.
  RunAddress = address;
  return {};
}
