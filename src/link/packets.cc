#include "link/packets.h"

#include <algorithm>
#include <cassert>
#include <optional>

namespace {

constexpr std::uint8_t low(std::uint16_t word) { return static_cast<std::uint8_t>(word & 0xFF); }
constexpr std::uint8_t high(std::uint16_t word) { return static_cast<std::uint8_t>(word >> 8); }
constexpr std::uint16_t wordOf(std::uint8_t lowByte, std::uint8_t highByte) {
  return static_cast<std::uint16_t>(highByte * 256 + lowByte);
}

// sendCommand's budget for the whole exchange, its silence before a packet,
// and its second look for an answer that came late.
constexpr std::uint8_t kCommandBudgetTicks = 50;
constexpr std::uint8_t kQuietTicks = 11;
constexpr std::uint8_t kLateAnswerTicks = 6;
constexpr int kCommandRetries = 16;

// receiveReply's wait for a header, in polls that let a key end it, and its
// wait for each further byte of the packet.
constexpr std::uint8_t kHeaderWaitTicks = 250;
constexpr std::uint8_t kHeaderPollTicks = 20;
constexpr std::uint8_t kPacketByteTicks = 4;

// receiveValues' silence before a block, the limit of that wait, the wait for
// the block's first byte, and for each further byte.
constexpr std::uint8_t kValueQuietTicks = 8;
constexpr std::uint8_t kValueQuietLimitTicks = 50;
constexpr std::uint8_t kFirstValueTicks = 200;
constexpr std::uint8_t kValueByteTicks = 6;

bool validAnswer(std::uint8_t answer) { return answer <= wire::kMaxChunk || answer == wire::kBlockComplete; }

void sendPacket(ModuleLink& link, std::uint8_t command, std::uint16_t word1, std::uint16_t word2) {
  std::uint8_t sum = 0;
  for (std::uint8_t value : {command, low(word1), high(word1), low(word2), high(word2)}) link.sendByte(value, sum);
  link.sendByte(checkByte(sum));
}

// Waits for a header byte, at most kHeaderWaitTicks from now. The last poll is
// cut to the ticks that remain, so that the 8-bit count never wraps inside a
// poll and the wait ends when its ticks are spent.
std::optional<std::uint8_t> awaitHeader(ModuleLink& link) {
  link.startTicks();
  std::optional<std::uint8_t> header;
  while (!header && !link.keyWaiting()) {
    std::uint8_t elapsed = link.readTicks();
    if (elapsed >= kHeaderWaitTicks) break;
    header = link.receiveByte(std::min<std::uint8_t>(kHeaderPollTicks, kHeaderWaitTicks - elapsed));
  }
  return header;
}

}  // namespace

std::uint8_t frameChecksum(std::span<const std::uint8_t> bytes) {
  std::uint8_t sum = 0;
  for (std::uint8_t value : bytes) sum = static_cast<std::uint8_t>(sum + value);
  return checkByte(sum);
}

CommandStatus sendCommand(ModuleLink& link, std::uint8_t& command, std::uint16_t word1, std::uint16_t word2) {
  // The caller took the line before and told of one that cannot be taken;
  // here it is only held again, and a line not held answers nothing.
  (void)link.openLine();
  int retries = kCommandRetries;
  link.startTicks();
  std::uint8_t last = 0;
  for (;;) {
    // The module may still be sending; the packet goes out only into silence.
    bool received = true;
    while (received && last < kCommandBudgetTicks) {
      last = link.readTicks();
      received = link.receiveByte(kQuietTicks).has_value();
    }
    for (;;) {
      if (link.readTicks() >= kCommandBudgetTicks) return CommandStatus::kNoAnswer;
      sendPacket(link, command, word1, word2);
      std::optional<std::uint8_t> answer = link.receiveByte(ModuleLink::kEchoWaitTicks);
      if (!answer) {
        if (link.receiveByte(kLateAnswerTicks)) break;
        continue;
      }
      if (validAnswer(*answer)) {
        command = *answer;
        return CommandStatus::kAnswered;
      }
      if (--retries == 0) return CommandStatus::kNoValidAnswer;
    }
  }
}

bool receiveReply(ModuleLink& link, std::uint16_t& word1, std::uint16_t& word2, std::uint8_t code, std::uint8_t& mode) {
  // As in sendCommand.
  (void)link.openLine();
  for (;;) {
    std::optional<std::uint8_t> header = awaitHeader(link);
    if (!header) return false;
    link.startTicks();
    const auto expected = static_cast<std::uint8_t>(code * 8 + (mode & 3));
    bool fits = *header < 8 || static_cast<std::uint8_t>(*header - expected) <= 7;
    std::uint8_t select = expected & 3;
    if (select == 0) {
      select = *header;
    } else if ((*header ^ expected) & 2) {
      fits = false;
    }
    if (!fits) {
      // The rest of a packet meant for another exchange: read it away.
      std::optional<std::uint8_t> more;
      do {
        more = link.receiveByte(kPacketByteTicks);
      } while (more && !link.keyWaiting());
      if (more) return false;
      continue;
    }

    std::uint8_t sum = *header;
    std::uint8_t data[4] = {};
    bool whole = true;
    for (std::uint8_t& value : data) {
      std::optional<std::uint8_t> got = link.receiveByte(kPacketByteTicks);
      if (!got) {
        whole = false;
        break;
      }
      value = *got;
      sum = static_cast<std::uint8_t>(sum + value);
    }
    if (!whole) continue;
    std::optional<std::uint8_t> check = link.receiveByte(kPacketByteTicks);
    if (!check || *check != checkByte(sum)) continue;

    word1 = wordOf(data[0], data[1]);
    word2 = wordOf(data[2], data[3]);
    if (!(select & 2)) {
      link.sendByte(wire::kAcknowledge);
    } else {
      mode = static_cast<std::uint8_t>(std::min<std::uint16_t>(word2, 16));
    }
    return true;
  }
}

bool receiveValues(ModuleLink& link, std::uint8_t count, ModuleValues& moduleValues) {
  assert(count <= kModuleValueCount);
  if (count == 0) return false;
  link.startTicks();
  std::optional<std::uint8_t> stray;
  do {
    stray = link.receiveByte(kValueQuietTicks);
  } while (stray && link.readTicks() < kValueQuietLimitTicks);
  if (stray) return false;

  std::optional<std::uint8_t> lowByte = link.receiveByte(kFirstValueTicks);
  if (!lowByte) return false;
  std::optional<std::uint8_t> highByte = link.receiveByte(kValueByteTicks);
  if (!highByte) return false;
  moduleValues[0] = wordOf(*lowByte, *highByte);
  for (std::uint8_t i = 1; i < count; ++i) {
    lowByte = link.receiveByte(kValueByteTicks);
    highByte = link.receiveByte(kValueByteTicks);
    if (!lowByte || !highByte) return false;
    moduleValues[i] = wordOf(*lowByte, *highByte);
  }
  return true;
}
