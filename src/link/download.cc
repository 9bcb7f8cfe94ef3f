#include "link/download.h"

#include <algorithm>
#include <string>

#include "link/seconds_deadline.h"
#include "platform/cp852.h"
#include "platform/text.h"

namespace {

constexpr int kChunkRetries = 16;
constexpr std::uint8_t kChunkAnswerTicks = 80;
constexpr std::uint8_t kFirstRepeatRequest = wire::kRepeatOffset + 1;
constexpr std::uint8_t kLastRepeatRequest = wire::kRepeatOffset + wire::kMaxChunk;
// A block not sent is read past in pieces of this size.
constexpr std::size_t kSkipPiece = 60;
// The module takes its time over the checksum of a long first block.
constexpr std::uint16_t kChecksumBytesPerSecond = 4000;
constexpr int kChecksumExtraSeconds = 2;
// Bits of the sum that the module does not report for a program that
// begins with DATA.
constexpr std::uint16_t kDataProgramSumMask = 0x8FFF;

// `count` bytes of the code file; false when it cannot give them all.
bool readCode(FileReader& code, std::uint8_t* into, std::size_t count) {
  std::string error;
  while (count > 0) {
    const std::size_t got = code.read(reinterpret_cast<char*>(into), count, error);
    if (got == 0) return false;
    into += got;
    count -= got;
  }
  return true;
}

bool skipCode(FileReader& code, std::uint16_t count) {
  std::array<std::uint8_t, kSkipPiece> piece{};
  for (std::size_t left = count; left > 0;) {
    const std::size_t size = std::min(left, kSkipPiece);
    if (!readCode(code, piece.data(), size)) return false;
    left -= size;
  }
  return true;
}

// The command packet that opens the block, repeated until the module
// answers or a key is waiting.
std::optional<std::uint8_t> startBlock(ModuleLink& link, std::uint16_t address, std::uint16_t count) {
  for (;;) {
    std::uint8_t command = wire::kDownloadCommand;
    if (sendCommand(link, command, address, count) == CommandStatus::kAnswered) return command;
    if (link.keyWaiting()) return std::nullopt;
  }
}

}  // namespace

ShortStr blockFailureMessage(BlockFailure failure) {
  ShortStr message = wordToText(static_cast<std::uint16_t>(failure));
  message += " přenos přerušen "_cp852;
  message += failure == BlockFailure::kByUser ? "uživatelem"_cp852 : "-chybná odpověď"_cp852;
  return message;
}

BlockFailure downloadBlock(ModuleLink& link, FileReader& code, std::uint16_t address, std::uint16_t count,
                           LinkObserver& observer) {
  const std::uint16_t blockBytes = count;
  observer.beginProgress("ODESLÁNÍ DAT"_cp852, "BYT", count, count);
  std::optional<std::uint8_t> answer = startBlock(link, address, count);
  if (!answer) return BlockFailure::kByUser;
  observer.moduleAnswered();
  // The answer to the command is the first chunk's size: a size beyond the
  // block (or 80, which is none) would have the system send bytes that are
  // not the block's.
  if (*answer > wire::kMaxChunk || *answer > count) return BlockFailure::kTooLarge;
  std::uint8_t chunk = *answer;

  std::array<std::uint8_t, wire::kMaxChunk> bytes{};
  while (chunk != 0) {
    int retries = kChunkRetries;
    if (!readCode(code, bytes.data(), chunk)) return BlockFailure::kEndedEarly;
    bool send = true;
    for (;;) {
      if (send) {
        std::uint8_t sum = 0;
        for (std::size_t i = 0; i < chunk; ++i) link.sendByte(bytes[i], sum);
        if (link.keyWaiting()) return BlockFailure::kByUser;
        link.sendByte(checkByte(sum));
      }
      send = false;
      const std::optional<std::uint8_t> reply = link.receiveByte(kChunkAnswerTicks);
      if (!reply) {
        if (--retries == 0) return BlockFailure::kNoAnswer;
        continue;
      }
      if (*reply == wire::kBlockComplete && chunk == count) {
        observer.reportProgress(blockBytes);
        return BlockFailure::kNone;
      }
      if (*reply >= kFirstRepeatRequest && *reply <= kLastRepeatRequest) {
        if (--retries == 0) return BlockFailure::kNoAnswer;
        send = true;
        continue;
      }
      if (*reply > wire::kMaxChunk) {
        // Noise, or an answer for another exchange: heard and passed over.
        // A line that never stops talking must still let a key end it.
        if (link.keyWaiting()) return BlockFailure::kByUser;
        continue;
      }
      // The next chunk's size, held against what remains after this one.
      if (*reply > count - chunk) return BlockFailure::kTooLarge;
      address = static_cast<std::uint16_t>(address + chunk);
      count = static_cast<std::uint16_t>(count - chunk);
      chunk = *reply;
      observer.reportProgress(static_cast<std::uint16_t>(blockBytes - count));
      break;
    }
  }
  return count == 0 ? BlockFailure::kNone : BlockFailure::kEndedEarly;
}

DownloadResult downloadProgram(ModuleLink& link, ModuleValues& moduleValues, const DownloadPlan& plan, FileReader& code,
                               Clock& clock, LinkObserver& observer) {
  for (const CodeBlock& block : plan.blocks) {
    if (block.end == 0) continue;
    const auto count = static_cast<std::uint16_t>(block.end - block.start);
    if (block.send == 0) {
      if (!skipCode(code, count)) {
        return {DownloadResult::End::kBlockFailed, BlockFailure::kEndedEarly,
                blockFailureMessage(BlockFailure::kEndedEarly)};
      }
      continue;
    }
    // As in sendCommand (packets.cc).
    (void)link.openLine();
    if (const BlockFailure failure = downloadBlock(link, code, block.start, count, observer);
        failure != BlockFailure::kNone) {
      return {DownloadResult::End::kBlockFailed, failure, blockFailureMessage(failure)};
    }
  }

  const CodeBlock& first = plan.blocks[0];
  if (first.send != 1) return {};
  SecondsDeadline deadline(clock, first.end / kChecksumBytesPerSecond + kChecksumExtraSeconds);
  bool reported = false;
  while (!(reported = receiveValues(link, 1, moduleValues)) && !deadline.reached()) {
  }
  std::uint16_t difference = static_cast<std::uint16_t>(first.sum - moduleValues[0]);
  if (plan.firstStatementIsData) difference &= kDataProgramSumMask;
  if (!reported || difference != 0) {
    return {DownloadResult::End::kBadChecksum, BlockFailure::kNone, ShortStr("chybný kontrolní součet"_cp852)};
  }
  return {};
}
