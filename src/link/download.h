// The code download: the blocks of a compiled program that are marked for
// sending go into the module's EEPROM, in chunks of the sizes the module asks
// for, and the module's checksum of the first block is held against the
// compiler's.
//
// The code comes from the second pass's code file: the bytes of the used
// blocks back to back, block 1 first, each block exactly as long as its
// addresses say; the caller opens it, a block not sent is read past. Each
// block opens with a command packet that is repeated until the module answers
// (a module not connected or not reset yet); any key ends that wait, and a
// key pressed while a chunk goes out stops the transfer. Keys are tested,
// never read: the caller reads the key that stopped a transfer (Esc there
// abandons the download without a word). The line must have been opened
// (openLine) by the caller; it stays held.
#pragma once

#include <array>
#include <cstdint>

#include "link/link_observer.h"
#include "link/module_link.h"
#include "link/packets.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/short_str.h"

struct CodeBlock {
  std::uint16_t start = 0;
  std::uint16_t end = 0;   // one past the last address; 0 for an unused entry
  std::uint16_t send = 0;  // 0: compiled but not to be sent
  std::uint16_t sum = 0;   // the compiler's block sum; the first block's is checked
};

struct DownloadPlan {
  static constexpr int kMaxBlocks = 8;
  std::array<CodeBlock, kMaxBlocks> blocks{};  // blocks 1 to 8
  // The program begins with DATA: the module's checksum then leaves bits out.
  bool firstStatementIsData = false;
};

// Why a block was not taken: the code of the message.
enum class BlockFailure : std::uint8_t {
  kNone = 0,
  kEndedEarly = 1,  // the module ended the block with bytes left, or the code file could not be read
  kNoAnswer = 2,    // 16 missing or repeat-requesting answers for one chunk
  kTooLarge = 3,    // the module asked for more bytes than remain
  kByUser = 4,      // a key was pressed
};

// "N přenos přerušen -chybná odpověď", or "4 přenos přerušen uživatelem" (CP852).
ShortStr blockFailureMessage(BlockFailure failure);

// Sends `count` bytes read from `code` to the module's `address`, as the
// module asks for them; kNone when the module took the whole block.
BlockFailure downloadBlock(ModuleLink& link, FileReader& code, std::uint16_t address, std::uint16_t count,
                           LinkObserver& observer);

struct [[nodiscard]] DownloadResult {
  enum class End : std::uint8_t {
    kSent,         // every block marked for sending was taken, the checksum matched or was not checked
    kBlockFailed,  // `failure` says why; the blocks after it were not sent
    kBadChecksum,  // the module reported another checksum, or none within the wait
  };
  End end = End::kSent;
  BlockFailure failure = BlockFailure::kNone;
  ShortStr message;  // for the status line (CP852); empty when sent

  bool sent() const { return end == End::kSent; }
};

// Every block marked for sending, in order, the others read past in `code`;
// then, when block 1 was sent with the send flag 1, the module's checksum is
// awaited (in `moduleValues` entry 0) for a few seconds of the time of day.
DownloadResult downloadProgram(ModuleLink& link, ModuleValues& moduleValues, const DownloadPlan& plan, FileReader& code,
                               Clock& clock, LinkObserver& observer);
