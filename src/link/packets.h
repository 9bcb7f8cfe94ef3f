// The framed exchanges with the module, on the byte layer of ModuleLink.
//
// On the wire every number is 16 bits, low byte first, and every checksum is
// the 8-bit sum of the bytes it covers plus 1. The system sends command
// packets (a command byte, two words and a checksum) and the module answers
// with one byte; the module sends reply packets (a header byte, two words
// and a checksum) and blocks of plain words. The chunk exchanges of the
// download and of data reception, and the bytes of stepping, are built by
// their callers from the constants below and the byte layer.
//
// Each exchange opens the line, restarts the tick count and leaves the line
// idle. What lives from one exchange to the next is ModuleState, which the
// caller owns for the whole run.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "link/module_link.h"

namespace wire {
// Command packets.
inline constexpr std::uint8_t kRequestCommand = 1;  // word1 kRequestWord, word2 the user's number
inline constexpr std::uint16_t kRequestWord = 232;
inline constexpr std::uint8_t kDownloadCommand = 2;  // word1 block start, word2 byte count
// Answers to command packets and chunks: a chunk size up to kMaxChunk, or
// kBlockComplete; a chunk answer kRepeatOffset above a size asks for the
// chunk again, and a chunk request kRepeatOffset above its size does too.
inline constexpr std::uint8_t kMaxChunk = 16;
inline constexpr std::uint8_t kBlockComplete = 80;
inline constexpr std::uint8_t kRepeatOffset = 32;
// Sent after a reply packet whose header asks for it, and after the last
// data chunk.
inline constexpr std::uint8_t kAcknowledge = 80;
// Stepping: after a stop block the system says whether it knew the stop
// address; the step byte lets the program run on to its next stop.
inline constexpr std::uint8_t kStopKnown = 0;
inline constexpr std::uint8_t kStopUnknown = 1;
inline constexpr std::uint8_t kStepCommand = 0;
}  // namespace wire

// The check byte of a frame whose bytes add up to `sum` (modulo 256).
constexpr std::uint8_t checkByte(std::uint8_t sum) { return static_cast<std::uint8_t>(sum + 1); }
// The check byte of the frame `bytes`.
std::uint8_t frameChecksum(std::span<const std::uint8_t> bytes);

// The module's 16 user variables and, last, the address of the stop point
// reached while stepping; after a download, entry 0 is the module's checksum.
inline constexpr std::size_t kModuleValueCount = 17;
using ModuleValues = std::array<std::uint16_t, kModuleValueCount>;

struct ModuleState {
  ModuleValues moduleValues{};
  // The mode that every reply of the value reception is read with; the
  // replies themselves change it.
  std::uint8_t replyMode = 0;
};

enum class CommandStatus : std::uint8_t {
  kNoValidAnswer = 0,  // 16 wrong answers
  kAnswered = 1,       // `command` holds the answer: 0-16 or 80
  kNoAnswer = 2,       // the line did not fall quiet, or no answer within the exchange's 50 ticks
};

// Sends the packet (command, word1, word2) until the module answers it with
// a valid byte, within 50 ticks in all.
CommandStatus sendCommand(ModuleLink& link, std::uint8_t& command, std::uint16_t word1, std::uint16_t word2);

// Waits for a reply packet whose header fits `code` and `mode`, returning its
// two words; acknowledges it or takes a new mode from it, as its header says.
// Packets that do not fit or arrive damaged are dropped and the next one is
// awaited. False when no header came within 250 ticks or a key is waiting
// (the key is not read).
bool receiveReply(ModuleLink& link, std::uint16_t& word1, std::uint16_t& word2, std::uint8_t code, std::uint8_t& mode);

// After the line has fallen quiet, receives `count` words into entries 0 to
// count - 1. False when the line did not fall quiet within 50 ticks or the
// block did not come whole; the entries received before the break are
// overwritten. It belongs to an exchange that has opened the line already.
// REQUIRES: count <= kModuleValueCount.
bool receiveValues(ModuleLink& link, std::uint8_t count, ModuleValues& moduleValues);
