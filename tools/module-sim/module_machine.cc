/*
 * Plays the module's end of the line, turning timed host bytes into echoes, answers and delayed
 * packets. hostByte dispatches on mode_, and bytes outside a download also slide through the
 * window in feedPacket, which hands a complete packet to command. Work that must wait is held as a
 * single pending action_ with its due time; nextTimerUs reports it and timer carries it out. Both
 * paths collect their bytes in output_ until takeOutput empties it. A download runs from command
 * through downloadByte to finishBlock, and the checksum timer armed there may start the stepping
 * cycle.
 */
#include "module_machine.h"

#include <algorithm>

#include "link/packets.h"

namespace {

// A code byte, two words with the low byte first, and a check byte over those five.
constexpr std::size_t kPacketSize = 6;
constexpr std::uint8_t kWrongAnswer = 17;
constexpr std::uint8_t kAnnounceHeader = 2;
constexpr std::uint8_t kStepAnswer = 0;
// Bytes further apart than this belong to no one packet, whatever the line.
constexpr std::int64_t kStaleUs = 50'000;
// An exchange the host has not gone on with for this long is over.
constexpr std::int64_t kGiveUpUs = 1'000'000;
// Within a block or a data reception the host's bytes follow each other
// closely; after a pause this long a byte begins a new exchange.
constexpr std::int64_t kPauseUs = 100'000;
// The host takes up an announcement at once, if it is listening at all.
constexpr std::int64_t kFirstRequestWaitUs = 200'000;
// A stop block nobody answers goes out again a few times.
constexpr std::int64_t kStopResendUs = 1'000'000;
constexpr int kStopResends = 3;

std::string text(std::uint16_t number) { return std::to_string(number); }

// A program compiled with stepping points starts with the jump of the
// prologue at address 6 patched to lead to 54.
bool steppingCompiled(const std::vector<std::uint8_t>& firstBlock) {
  // The jump target takes two bytes, low byte first, so 54 and 0 stand for 54. The size test keeps
  // a shorter block from being read past its end; such a block counts as not compiled for
  // stepping.
  return firstBlock.size() > 8 && firstBlock[7] == 54 && firstBlock[8] == 0;
}

}  // namespace

void ModuleMachine::note(const std::string& line) {
  if (log) log(line);
}

std::vector<ModuleMachine::Outgoing> ModuleMachine::takeOutput() {
  std::vector<Outgoing> taken;
  taken.swap(output_);
  return taken;
}

void ModuleMachine::sendWord(std::uint16_t word) {
  send(static_cast<std::uint8_t>(word & 0xFF));
  send(static_cast<std::uint8_t>(word >> 8));
}

// There is one slot for pending work, so arming replaces whatever was waiting. Each chunk byte
// relies on this to push the give-up time further out.
void ModuleMachine::arm(Action action, std::int64_t atUs) {
  action_ = action;
  actionAtUs_ = atUs;
}

// An armed action takes precedence over the idle announcement, which counts from the later of the
// last host byte and the last announcement. With those at 2,000,000 and 1,500,000 and an interval
// of 1,000,000, it is due at 3,000,000. An empty result means there is nothing to wait for.
std::optional<std::int64_t> ModuleMachine::nextTimerUs() const {
  if (action_ != Action::kNone) return actionAtUs_;
  if (mode_ == Mode::kIdle && settings_.announceEveryUs > 0 && !settings_.data.empty()) {
    return std::max(lastByteUs_, lastAnnounceUs_) + settings_.announceEveryUs;
  }
  return std::nullopt;
}

void ModuleMachine::hostByte(std::uint8_t value, std::int64_t nowUs) {
  if (settings_.silent) return;
  // The echo is queued before the byte is acted on, so it precedes any answer to that byte.
  if (!settings_.noEcho) output_.push_back({value, true});
  if (nowUs - lastByteUs_ > kStaleUs) packet_.clear();
  // Measures the silence before this byte, so it has to be worked out before lastByteUs_ moves on.
  // It keeps a byte inside a command packet from passing for a stop answer or a step command.
  const bool alone = nowUs - lastByteUs_ > settings_.packetGapUs;
  if ((mode_ == Mode::kDownload || mode_ == Mode::kData) && nowUs - lastByteUs_ > kPauseUs) {
    note("exchange left unfinished");
    leaveExchange();
  }
  lastByteUs_ = nowUs;
  switch (mode_) {
    case Mode::kDownload:
      // Returns without feeding the packet window, so program bytes that happen to look like a
      // command are not obeyed.
      downloadByte(value, nowUs);
      return;
    case Mode::kData:
      dataByte(value, nowUs);
      break;
    case Mode::kStopWait:
      if (!alone) break;
      if (value == wire::kStopKnown) {
        note("stop answered: a stepping point");
        mode_ = Mode::kStopped;
        action_ = Action::kNone;
      } else if (value == wire::kStopUnknown) {
        note("stop answered: no stepping point");
        nextStop(nowUs);
      }
      break;
    case Mode::kStopped:
    case Mode::kRunning:
      // A step command repeated because its answer came late is answered too.
      if (alone && value == wire::kStepCommand) {
        send(kStepAnswer);
        if (mode_ == Mode::kStopped) {
          note("step");
          nextStop(nowUs);
        }
      }
      break;
    case Mode::kIdle:
      break;
  }
  feedPacket(value, nowUs);
}

void ModuleMachine::feedPacket(std::uint8_t value, std::int64_t nowUs) {
  packet_.push_back(value);
  // Dropping the oldest byte lets the window find a packet again after stray bytes: with one stray
  // byte in front, the seventh byte completes the match.
  if (packet_.size() > kPacketSize) packet_.erase(packet_.begin());
  if (packet_.size() < kPacketSize || frameChecksum(std::span(packet_).first(kPacketSize - 1)) != packet_.back()) {
    return;
  }
  std::vector<std::uint8_t> packet;
  // Emptying the window keeps bytes of a finished packet from counting towards the next one.
  packet.swap(packet_);
  command(packet[0], static_cast<std::uint16_t>(packet[1] + 256 * packet[2]),
          static_cast<std::uint16_t>(packet[3] + 256 * packet[4]), nowUs);
}

// Any valid packet cancels the pending action and leaves the current mode, whatever the machine
// was doing. That includes a checksum still waiting to go, which is why its state is read first.
void ModuleMachine::command(std::uint8_t code, std::uint16_t word1, std::uint16_t word2, std::int64_t nowUs) {
  // A block that follows the last one before its checksum went belongs to the same download.
  const bool sameDownload = action_ == Action::kChecksum;
  action_ = Action::kNone;
  mode_ = Mode::kIdle;
  if (wrongAnswersLeft_ > 0) {
    --wrongAnswersLeft_;
    note("command " + text(code) + " answered wrongly");
    send(kWrongAnswer);
    return;
  }
  if (code == wire::kDownloadCommand) {
    note("block at " + text(word1) + ", " + text(word2) + " bytes");
    if (!sameDownload) firstBlock_.reset();
    remaining_ = word2;
    block_.clear();
    chunkBytes_.clear();
    chunkNumber_ = 1;
    repeatsDone_ = 0;
    // An empty block has no chunks to wait for, so it is complete at once and still arms the
    // checksum.
    if (remaining_ == 0) {
      send(0);
      finishBlock(nowUs);
      return;
    }
    chunk_ = static_cast<std::uint8_t>(std::min<std::uint16_t>(settings_.chunkSize, remaining_));
    send(chunk_);
    mode_ = Mode::kDownload;
    arm(Action::kGiveUp, nowUs + kGiveUpUs);
    return;
  }
  if (code == wire::kRequestCommand && word1 == wire::kRequestWord) {
    // With no dataRequest set, any request number gets the data; otherwise other numbers fall
    // through to a value reply, as do all requests when there is no data.
    if (!settings_.data.empty() && (!settings_.dataRequest || *settings_.dataRequest == word2)) {
      note("request " + text(word2) + ": data");
      send(0);
      arm(Action::kAnnounce, nowUs + settings_.replyDelayUs);
    } else {
      note("request " + text(word2) + ": value");
      send(settings_.valueAnswer);
      requestNumber_ = word2;
      arm(Action::kReply, nowUs + settings_.replyDelayUs);
    }
    return;
  }
  note("command " + text(code) + " not known");
}

// Collects chunk_ bytes plus one check byte before judging them: for a chunk of 16, the 17th byte
// decides. A good chunk joins block_ and the next size is sent; a block of 40 bytes with chunkSize
// 16 is asked for as 16, 16 and 8.
void ModuleMachine::downloadByte(std::uint8_t value, std::int64_t nowUs) {
  arm(Action::kGiveUp, nowUs + kGiveUpUs);
  chunkBytes_.push_back(value);
  if (chunkBytes_.size() <= chunk_) return;
  const std::uint8_t check = chunkBytes_.back();
  chunkBytes_.pop_back();
  // chunkNumber_ starts at 1, so the default repeatChunk of 0 matches nothing. A forced repeat
  // discards even a correct chunk, and the count stops it after repeatTimes.
  const bool forcedRepeat = chunkNumber_ == settings_.repeatChunk && repeatsDone_ < settings_.repeatTimes;
  if (forcedRepeat || frameChecksum(chunkBytes_) != check) {
    if (forcedRepeat) ++repeatsDone_;
    note("chunk " + text(static_cast<std::uint16_t>(chunkNumber_)) + " asked again");
    chunkBytes_.clear();
    send(static_cast<std::uint8_t>(chunk_ + wire::kRepeatOffset));
    return;
  }
  block_.insert(block_.end(), chunkBytes_.begin(), chunkBytes_.end());
  chunkBytes_.clear();
  remaining_ = static_cast<std::uint16_t>(remaining_ - chunk_);
  ++chunkNumber_;
  repeatsDone_ = 0;
  if (remaining_ == 0) {
    send(wire::kBlockComplete);
    finishBlock(nowUs);
  } else if (settings_.endEarly) {
    note("block ended early");
    send(0);
    mode_ = Mode::kIdle;
    action_ = Action::kNone;
  } else {
    chunk_ = static_cast<std::uint8_t>(std::min<std::uint16_t>(settings_.chunkSize, remaining_));
    send(chunk_);
  }
}

void ModuleMachine::leaveExchange() {
  // A download broken off is no download to report a checksum for.
  if (mode_ == Mode::kDownload) firstBlock_.reset();
  mode_ = Mode::kIdle;
  action_ = Action::kNone;
}

void ModuleMachine::finishBlock(std::int64_t nowUs) {
  note("block complete");
  // Later blocks of the same download leave the first one in place, since the checksum and the
  // stepping test both look at that one.
  if (!firstBlock_) firstBlock_ = block_;
  mode_ = Mode::kIdle;
  arm(Action::kChecksum, nowUs + settings_.checksumDelayUs);
}

void ModuleMachine::dataByte(std::uint8_t value, std::int64_t nowUs) {
  if (action_ == Action::kLookahead) {
    // Two bytes in a row: the start of a command packet, not a chunk request.
    mode_ = Mode::kIdle;
    action_ = Action::kNone;
    return;
  }
  if (value >= 1 && value <= wire::kMaxChunk) {
    // The first request is held back, since it could equally be the first byte of a command
    // packet. If packetGapUs passes in silence, timer serves it; if another byte comes first, the
    // request is dropped and both bytes are left to the packet window.
    if (firstRequest_) {
      firstRequest_ = false;
      pendingRequest_ = value;
      // The first byte of a command packet would be followed at once.
      arm(Action::kLookahead, nowUs + settings_.packetGapUs);
      return;
    }
    serveChunk(value);
    arm(Action::kGiveUp, nowUs + kGiveUpUs);
  } else if (value > wire::kRepeatOffset && value <= wire::kRepeatOffset + wire::kMaxChunk && !lastChunk_.empty()) {
    note("data chunk " + text(static_cast<std::uint16_t>(dataChunkNumber_)) + " asked again");
    // Sends the stored chunk again without moving dataSent_, so the host gets the same bytes.
    sendChunk();
    arm(Action::kGiveUp, nowUs + kGiveUpUs);
  } else if (value == wire::kAcknowledge) {
    note("data taken");
    mode_ = Mode::kIdle;
    action_ = Action::kNone;
  }
}

// The host gets as many bytes as it asked for, with zeros past the end of the data. With 20 bytes
// logged and requests of 16, the second chunk holds 4 data bytes and 12 zeros.
void ModuleMachine::serveChunk(std::uint8_t size) {
  lastChunk_.assign(size, 0);
  for (std::size_t i = 0; i < size && dataSent_ + i < settings_.data.size(); ++i) {
    lastChunk_[i] = settings_.data[dataSent_ + i];
  }
  dataSent_ += size;
  ++dataChunkNumber_;
  badDataDone_ = 0;
  sendChunk();
}

void ModuleMachine::sendChunk() {
  for (std::uint8_t value : lastChunk_) send(value);
  std::uint8_t check = frameChecksum(lastChunk_);
  // badDataDone_ survives a repeat request and is cleared for a new chunk, so after badDataTimes
  // wrong sends the right check byte goes out.
  if (dataChunkNumber_ == settings_.badDataChunk && badDataDone_ < settings_.badDataTimes) {
    ++badDataDone_;
    ++check;
  }
  send(check);
}

void ModuleMachine::sendReplyPacket(std::uint8_t header, std::uint16_t word1, std::uint16_t word2) {
  std::vector<std::uint8_t> packet{header, static_cast<std::uint8_t>(word1 & 0xFF),
                                   static_cast<std::uint8_t>(word1 >> 8), static_cast<std::uint8_t>(word2 & 0xFF),
                                   static_cast<std::uint8_t>(word2 >> 8)};
  packet.push_back(frameChecksum(packet));
  for (std::uint8_t value : packet) send(value);
}

void ModuleMachine::announce(std::int64_t nowUs) {
  const auto count = static_cast<std::uint16_t>(std::min<std::size_t>(settings_.data.size(), 0xFFFF));
  note("announcing " + text(count) + " bytes");
  sendReplyPacket(kAnnounceHeader, 0, count);
  lastAnnounceUs_ = nowUs;
  mode_ = Mode::kData;
  dataSent_ = 0;
  dataChunkNumber_ = 0;
  lastChunk_.clear();
  firstRequest_ = true;
  arm(Action::kGiveUp, nowUs + kFirstRequestWaitUs);
}

void ModuleMachine::nextStop(std::int64_t nowUs) {
  ++stopIndex_;
  stopResends_ = 0;
  mode_ = Mode::kRunning;
  arm(Action::kStopBlock, nowUs + settings_.stepDelayUs);
}

void ModuleMachine::sendStopBlock(std::int64_t nowUs) {
  // stopIndex_ keeps growing and wraps here: with three addresses, index 3 is the first again. The
  // list must not be empty, which timer checks before stepping begins.
  const std::uint16_t address = settings_.stepAddresses[stopIndex_ % settings_.stepAddresses.size()];
  note("stop at " + text(address));
  for (std::uint16_t variable = 0; variable < 16; ++variable) {
    // The values differ from stop to stop: index 0 gives 1, 2, 3 up to 16, index 1 gives 2, 4, 6
    // up to 32. A resend keeps the index and so repeats the same block.
    sendWord(static_cast<std::uint16_t>((stopIndex_ + 1) * (variable + 1)));
  }
  sendWord(address);
  mode_ = Mode::kStopWait;
  arm(Action::kStopBlock, nowUs + kStopResendUs);
}

// Runs the armed action without checking its due time, so the caller must wait for nextTimerUs.
// The slot is cleared first, because the handlers may arm the next action.
void ModuleMachine::timer(std::int64_t nowUs) {
  const Action action = action_;
  action_ = Action::kNone;
  switch (action) {
    case Action::kNone:
      if (nextTimerUs() && *nextTimerUs() <= nowUs) announce(nowUs);
      break;
    case Action::kChecksum: {
      std::uint16_t sum = 0;
      // The sum wraps at 65536. A block of 1, 2, 3 and two more bytes gives 6; one shorter than
      // two bytes gives 0.
      if (firstBlock_ && firstBlock_->size() >= 2) {
        // The last two bytes of the first block are the sum's own place.
        for (std::size_t i = 0; i + 2 < firstBlock_->size(); ++i)
          sum = static_cast<std::uint16_t>(sum + (*firstBlock_)[i]);
      }
      if (settings_.badChecksum) ++sum;
      note("checksum " + text(sum));
      sendWord(sum);
      // Must be read before firstBlock_ is reset on the next line.
      const bool stepping = firstBlock_ && steppingCompiled(*firstBlock_);
      firstBlock_.reset();
      if (!settings_.stepAddresses.empty() && stepping) {
        stopIndex_ = 0;
        stopResends_ = 0;
        mode_ = Mode::kRunning;
        arm(Action::kStopBlock, nowUs + settings_.stepDelayUs);
      }
      break;
    }
    case Action::kReply:
      note("value " + text(nextValue_));
      // The reply carries the request's number and the current value; the increment afterwards
      // makes replies run 1000, 1001 and so on by default.
      sendReplyPacket(static_cast<std::uint8_t>(settings_.valueAnswer * 8), requestNumber_, nextValue_++);
      break;
    case Action::kAnnounce:
      announce(nowUs);
      break;
    case Action::kStopBlock:
      // kStopWait marks a resend, while a first send comes from kRunning and is not counted. The
      // block goes out four times at most, and the fourth unanswered wait ends stepping.
      if (mode_ == Mode::kStopWait && ++stopResends_ > kStopResends) {
        note("stop block not answered; stepping left");
        mode_ = Mode::kIdle;
        break;
      }
      sendStopBlock(nowUs);
      break;
    case Action::kLookahead:
      serveChunk(pendingRequest_);
      arm(Action::kGiveUp, nowUs + kGiveUpUs);
      break;
    case Action::kGiveUp:
      note("exchange left unfinished");
      leaveExchange();
      break;
  }
}
