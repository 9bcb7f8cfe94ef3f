// ModuleMachine: the module's side of every exchange with the system, as a
// state machine over the bytes the host sends and the passing of time.
//
// The machine echoes every byte, answers command packets (a block download,
// or a request: data announcement or a value reply), takes code chunks and
// asks for the next ones, reports the checksum of the first block of a
// download once the download has gone quiet, serves data chunks, and, after
// a download, stops at the given stepping addresses in turn. Switches make
// it misbehave in the ways a real module or line can.
//
// It knows nothing of the line itself: the caller hands it each byte when it
// has fully arrived and calls `timer` when `nextTimerUs` has come, and puts
// what `takeOutput` returns on the line (an echo costs no line time of its
// own: it is the byte's own transmission seen back). Times are microseconds
// on any monotonic clock.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct SimSettings {
  std::uint8_t chunkSize = 16;             // 1 to 16
  std::int64_t checksumDelayUs = 100'000;  // quiet after a block before the checksum goes
  std::int64_t replyDelayUs = 20'000;      // from a request's answer to its reply packet
  // Logged data, announced after a request for `dataRequest` (every request
  // when it is not set) and, when `announceEveryUs` is set, whenever the line
  // has been idle that long.
  std::vector<std::uint8_t> data;
  std::optional<std::uint16_t> dataRequest;
  std::int64_t announceEveryUs = 0;
  // The bytes of a command packet follow each other within this time (each
  // goes out as soon as the echo of the one before is back). A byte alone on
  // the line for longer is a single-byte message: a stop answer, a step
  // command or a chunk request.
  std::int64_t packetGapUs = 3'000;
  // Value replies: the answer to the request, and the first value (one up
  // with each reply).
  std::uint8_t valueAnswer = 1;
  std::uint16_t firstValue = 1000;
  // Stepping: the stop addresses in turn, and the run time between stops.
  std::vector<std::uint16_t> stepAddresses;
  std::int64_t stepDelayUs = 100'000;

  // Faults.
  bool silent = false;  // no echo, no answer
  bool noEcho = false;
  int wrongAnswers = 0;      // the first N command packets are answered with 17
  int repeatChunk = 0;       // chunk N of each block is answered with a repeat request,
  int repeatTimes = 1;       //   this many times in a row
  bool badChecksum = false;  // the download's checksum is reported one too high
  bool endEarly = false;     // the first chunk of a block is answered with size 0
  int badDataChunk = 0;      // data chunk N goes out with a wrong check byte,
  int badDataTimes = 1;      //   this many times in a row
};

class ModuleMachine {
 public:
  struct Outgoing {
    std::uint8_t value;
    bool echo;
  };

  explicit ModuleMachine(SimSettings settings) : settings_(std::move(settings)) {}

  void hostByte(std::uint8_t value, std::int64_t nowUs);
  std::optional<std::int64_t> nextTimerUs() const;
  void timer(std::int64_t nowUs);
  std::vector<Outgoing> takeOutput();

  // Told of each exchange, for a log.
  std::function<void(const std::string&)> log;

 private:
  enum class Mode {
    kIdle,
    kDownload,  // taking a block's chunks
    kData,      // announced; serving chunk requests
    kStopWait,  // a stop block sent; waiting for the stop answer
    kStopped,   // waiting for the step command
    kRunning,   // between stops
  };
  enum class Action { kNone, kChecksum, kReply, kAnnounce, kStopBlock, kLookahead, kGiveUp };

  void note(const std::string& text);
  void send(std::uint8_t value) { output_.push_back({value, false}); }
  void sendWord(std::uint16_t word);
  void arm(Action action, std::int64_t atUs);
  void feedPacket(std::uint8_t value, std::int64_t nowUs);
  void command(std::uint8_t code, std::uint16_t word1, std::uint16_t word2, std::int64_t nowUs);
  void downloadByte(std::uint8_t value, std::int64_t nowUs);
  void finishBlock(std::int64_t nowUs);
  void leaveExchange();
  void announce(std::int64_t nowUs);
  void dataByte(std::uint8_t value, std::int64_t nowUs);
  void serveChunk(std::uint8_t size);
  void sendChunk();
  void sendReplyPacket(std::uint8_t header, std::uint16_t word1, std::uint16_t word2);
  void sendStopBlock(std::int64_t nowUs);
  void nextStop(std::int64_t nowUs);

  SimSettings settings_;
  std::vector<Outgoing> output_;
  Mode mode_ = Mode::kIdle;
  Action action_ = Action::kNone;
  std::int64_t actionAtUs_ = 0;
  std::int64_t lastByteUs_ = 0;
  std::int64_t lastAnnounceUs_ = 0;

  // The last bytes from the host, which may end a command packet.
  std::vector<std::uint8_t> packet_;
  int wrongAnswersLeft_ = settings_.wrongAnswers;

  // The block being downloaded, and the first block of this download.
  std::uint16_t remaining_ = 0;
  std::uint8_t chunk_ = 0;
  int chunkNumber_ = 0;
  int repeatsDone_ = 0;
  std::vector<std::uint8_t> chunkBytes_;
  std::vector<std::uint8_t> block_;
  std::optional<std::vector<std::uint8_t>> firstBlock_;

  // Data reception.
  std::size_t dataSent_ = 0;
  std::vector<std::uint8_t> lastChunk_;
  int dataChunkNumber_ = 0;
  int badDataDone_ = 0;
  std::uint8_t pendingRequest_ = 0;
  bool firstRequest_ = false;

  // Value replies and stepping.
  std::uint16_t requestNumber_ = 0;
  std::uint16_t nextValue_ = settings_.firstValue;
  std::size_t stopIndex_ = 0;
  int stopResends_ = 0;
};
