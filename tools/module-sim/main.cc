// module-sim: a TOVAK module on a pseudo-terminal, for trying the module
// link without hardware. See --help, and README.md beside this file.
//
// The program opens a pseudo-terminal, keeps its slave side open itself (so
// that the line stays up while the editor opens and closes it) and plays the
// module on the master side through ModuleMachine. A pseudo-terminal passes
// bytes at once whatever its baud rate, so the line's timing, when asked
// for, is made here: one half-duplex line on which every byte, the host's
// included, takes 11 bits at 9600 baud, and the host hears its own bytes
// back as they go out. The pseudo-terminal itself takes some tens of
// microseconds to pass a byte each way; a timed line measures that at the
// start and takes it out of its timing, so that the system sees a byte's
// echo 1.146 ms after it wrote the byte, as on a real 9600-baud line.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/argument_number.h"
#include "module_machine.h"
#include "platform/cp852.h"
#include "platform/disk_files.h"

namespace {

constexpr std::int64_t kByteUs = 1146;  // 11 bits at 9600 baud
constexpr std::int64_t kParentCheckUs = 250'000;
constexpr std::size_t kMostData = 0xFFFF;

constexpr const char* kHelp = R"(Usage: module-sim [OPTION]...
Plays a TOVAK module on a new pseudo-terminal, for trying the module link of
tovak without hardware. Prints the pseudo-terminal's path on a line of its
own, then answers the system's exchanges: the echo of every byte, command
packets, code chunks and the download's checksum, data announcements and
chunks, value replies, and stops at stepping points.

  --port-file FILE        also write the path to FILE
  --exit-with-pid PID     end when the process PID ends
  --line-timing           every byte takes 11 bits at 9600 baud (1.146 ms)
  --latency MS            deliver every byte MS ms late, as a USB adapter's
                          latency timer does
  --chunk N               ask for code chunks of N bytes (1-16; default 16)
  --checksum-delay MS     quiet after a download's last block before its
                          checksum goes (default 100)
  --reply-delay MS        from a request's answer to its reply (default 50)
  --data FILE             the logged data: the bytes of FILE (at most 65535)
  --data-pattern N        the logged data: N bytes 0, 1, 2, ... (wrapping)
  --data-request N        announce the data to requests for N only; other
                          requests get values (default: every request gets
                          the data when there is data)
  --announce-every MS     also announce the data whenever the line has been
                          idle for MS ms (for a system that sends no request)
  --value-answer A        answer value requests with A (0-16 or 80; default 1)
  --value N               the first value reported (default 1000; one more
                          with each reply)
  --step ADDR[,ADDR...]   after a download, stop at these trace-mark
                          addresses in turn, with changing variables
  --step-delay MS         run time from one stop to the next (default 100)
  --verbose               tell every exchange on standard error
  --help                  show this text

Faults:
  --silent                echo nothing, answer nothing: no module at all
  --no-echo               answer, but do not echo the system's bytes
  --wrong-answers N       answer the first N command packets with 17
  --repeat-chunk N[:K]    answer code chunk N of each block with a request to
                          send it again, K times in a row (default 1)
  --bad-checksum          report the download's checksum one too high
  --end-early             end every block with the chunk size 0 after its
                          first chunk
  --bad-data-chunk N[:K]  send data chunk N with a wrong check byte, K times
                          in a row (default 1)

It ends on SIGINT, SIGTERM or SIGHUP, when the process of --exit-with-pid
ends, and when its standard input is a pipe whose other end closes.
)";

volatile std::sig_atomic_t endRequested = 0;
void requestEnd(int) { endRequested = 1; }

std::int64_t nowUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

// "N" or "N:K".
bool numberAndTimes(std::string_view text, int& which, int& times) {
  std::size_t colon = text.find(':');
  std::optional<long> first = argumentNumber(text.substr(0, colon), 1, 65535);
  std::optional<long> second = colon == std::string_view::npos ? 1 : argumentNumber(text.substr(colon + 1), 1, 65535);
  if (!first || !second) return false;
  which = static_cast<int>(*first);
  times = static_cast<int>(*second);
  return true;
}

bool addresses(std::string_view text, std::vector<std::uint16_t>& list) {
  while (!text.empty()) {
    std::size_t comma = text.find(',');
    std::optional<long> address = argumentNumber(text.substr(0, comma), 0, 65535);
    if (!address) return false;
    list.push_back(static_cast<std::uint16_t>(*address));
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
  }
  return !list.empty();
}

// A file named by a path, through the file layer of its directory.
struct PathFile {
  explicit PathFile(const std::string& path) {
    std::size_t slash = path.rfind('/');
    directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    name = cp852::fromUtf8(slash == std::string::npos ? path : path.substr(slash + 1));
  }
  DiskFiles files() const { return DiskFiles(directory); }
  std::string directory, name;
};

struct Options {
  SimSettings settings;
  std::string portFile;
  std::optional<pid_t> parent;
  bool lineTiming = false;
  std::int64_t latencyUs = 0;
  bool verbose = false;
};

// Empty on success, else what is wrong.
std::string parse(int argc, char** argv, Options& options) {
  SimSettings& settings = options.settings;
  for (int i = 1; i < argc; ++i) {
    std::string_view option = argv[i];
    auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string_view(argv[++i]);
    };
    auto milliseconds = [&](std::int64_t& target) {
      std::optional<std::string_view> text = value();
      std::optional<long> ms = text ? argumentNumber(*text, 0, 3'600'000) : std::nullopt;
      if (ms) target = *ms * 1000;
      return ms.has_value();
    };
    std::optional<std::string_view> text;
    std::optional<long> parsed;
    bool ok = true;
    if (option == "--help") {
      std::fputs(kHelp, stdout);
      std::exit(0);
    } else if (option == "--port-file") {
      ok = (text = value()).has_value() && !text->empty();
      if (ok) options.portFile = *text;
    } else if (option == "--exit-with-pid") {
      ok = (text = value()) && (parsed = argumentNumber(*text, 1, 999'999'999));
      if (ok) options.parent = static_cast<pid_t>(*parsed);
    } else if (option == "--line-timing") {
      options.lineTiming = true;
    } else if (option == "--latency") {
      ok = milliseconds(options.latencyUs);
    } else if (option == "--chunk") {
      ok = (text = value()) && (parsed = argumentNumber(*text, 1, 16));
      if (ok) settings.chunkSize = static_cast<std::uint8_t>(*parsed);
    } else if (option == "--checksum-delay") {
      ok = milliseconds(settings.checksumDelayUs);
    } else if (option == "--reply-delay") {
      ok = milliseconds(settings.replyDelayUs);
    } else if (option == "--data") {
      ok = (text = value()).has_value();
      if (ok) {
        PathFile file{std::string(*text)};
        ReadResult read = file.files().read(file.name, kMostData);
        if (!read) return "cannot read " + std::string(*text) + ": " + read.error;
        settings.data.assign(read.bytes.begin(), read.bytes.end());
      }
    } else if (option == "--data-pattern") {
      ok = (text = value()) && (parsed = argumentNumber(*text, 1, kMostData));
      if (ok) {
        settings.data.resize(static_cast<std::size_t>(*parsed));
        for (std::size_t k = 0; k < settings.data.size(); ++k) settings.data[k] = static_cast<std::uint8_t>(k);
      }
    } else if (option == "--data-request") {
      ok = (text = value()) && (parsed = argumentNumber(*text, 0, 65535));
      if (ok) settings.dataRequest = static_cast<std::uint16_t>(*parsed);
    } else if (option == "--announce-every") {
      ok = milliseconds(settings.announceEveryUs) && settings.announceEveryUs > 0;
    } else if (option == "--value-answer") {
      ok = (text = value()) && (parsed = argumentNumber(*text, 0, 80)) && (*parsed <= 16 || *parsed == 80);
      if (ok) settings.valueAnswer = static_cast<std::uint8_t>(*parsed);
    } else if (option == "--value") {
      ok = (text = value()) && (parsed = argumentNumber(*text, 0, 65535));
      if (ok) settings.firstValue = static_cast<std::uint16_t>(*parsed);
    } else if (option == "--step") {
      ok = (text = value()) && addresses(*text, settings.stepAddresses);
    } else if (option == "--step-delay") {
      ok = milliseconds(settings.stepDelayUs);
    } else if (option == "--verbose") {
      options.verbose = true;
    } else if (option == "--silent") {
      settings.silent = true;
    } else if (option == "--no-echo") {
      settings.noEcho = true;
    } else if (option == "--wrong-answers") {
      ok = (text = value()) && (parsed = argumentNumber(*text, 1, 1'000'000));
      if (ok) settings.wrongAnswers = static_cast<int>(*parsed);
    } else if (option == "--repeat-chunk") {
      ok = (text = value()) && numberAndTimes(*text, settings.repeatChunk, settings.repeatTimes);
    } else if (option == "--bad-checksum") {
      settings.badChecksum = true;
    } else if (option == "--end-early") {
      settings.endEarly = true;
    } else if (option == "--bad-data-chunk") {
      ok = (text = value()) && numberAndTimes(*text, settings.badDataChunk, settings.badDataTimes);
    } else {
      return "unknown option " + std::string(option);
    }
    if (!ok) return "bad or missing value for " + std::string(option);
  }
  // The next byte of a packet follows the echo of the one before, which the
  // latency holds back, and on a timed line both take their time.
  settings.packetGapUs += 2 * options.latencyUs + (options.lineTiming ? 2 * kByteUs : 0);
  return {};
}

// The master side of a new pseudo-terminal, with its slave side held open
// and raw. Empty path on failure, with errno set.
struct PseudoTerminal {
  int master = -1;
  int slave = -1;
  std::string path;

  bool open() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
    const char* name = ptsname(master);
    if (!name) return false;
    slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0) return false;
    termios settings{};
    if (tcgetattr(slave, &settings) != 0) return false;
    cfmakeraw(&settings);
    if (tcsetattr(slave, TCSANOW, &settings) != 0) return false;
    path = name;
    return true;
  }
};

// The bytes on their way, each with the moment it has gone through the line.
struct Timed {
  std::int64_t atUs;
  std::uint8_t value;
};

// How long the pseudo-terminal takes to pass one byte each way.
struct Delivery {
  std::int64_t toModuleUs = 0;
  std::int64_t toHostUs = 0;
};

// The shortest of a few trips of one byte from `from` to `to`, so that taking
// it out of the line's timing never makes the line faster than it is.
std::int64_t shortestTripUs(int from, int to) {
  std::int64_t shortest = kByteUs;
  for (int trip = 0; trip < 32; ++trip) {
    std::uint8_t byte = 0x55;
    std::int64_t start = nowUs();
    if (write(from, &byte, 1) != 1) return 0;
    pollfd arrival{to, POLLIN, 0};
    if (poll(&arrival, 1, 100) != 1 || read(to, &byte, 1) != 1) return 0;
    shortest = std::min(shortest, nowUs() - start);
  }
  return shortest;
}

Delivery measureDelivery(const PseudoTerminal& pty) {
  return {shortestTripUs(pty.slave, pty.master), shortestTripUs(pty.master, pty.slave)};
}

class Line {
 public:
  Line(bool timing, std::int64_t latencyUs, Delivery delivery)
      : byteUs_(timing ? kByteUs : 0), latencyUs_(latencyUs), delivery_(delivery) {}

  // A byte the host wrote, read off the pseudo-terminal at `nowUs`: it went
  // out on the line when the host wrote it.
  void fromHost(std::uint8_t value, std::int64_t nowUs) {
    freeUs_ = std::max(freeUs_, nowUs - delivery_.toModuleUs) + byteUs_;
    incoming.push_back({freeUs_, value});
  }
  // What the module sends as it reacts at `nowUs`; an echo is the host's own
  // byte heard back, so it takes no line time of its own.
  void fromModule(const std::vector<ModuleMachine::Outgoing>& bytes, std::int64_t nowUs) {
    for (const ModuleMachine::Outgoing& byte : bytes) {
      std::int64_t at = nowUs;
      if (!byte.echo) at = freeUs_ = std::max(freeUs_, nowUs) + byteUs_;
      Timed timed{at + latencyUs_ - delivery_.toHostUs, byte.value};
      auto later = std::upper_bound(outgoing.begin(), outgoing.end(), timed.atUs,
                                    [](std::int64_t when, const Timed& other) { return when < other.atUs; });
      outgoing.insert(later, timed);
    }
  }

  std::deque<Timed> incoming, outgoing;

 private:
  std::int64_t byteUs_, latencyUs_;
  Delivery delivery_;
  std::int64_t freeUs_ = 0;
};

// A sleep in ppoll ends some tens of microseconds after its time, more on a
// virtual machine. A timed line learns how late, sleeps that much less and
// waits out the rest awake, so that its bytes leave on time; the rest is
// short, and only a timed line does it.
class Waker {
 public:
  explicit Waker(bool timed) : timed_(timed) {}

  std::int64_t sleepEnd(std::int64_t due) const { return due - lateUs_; }

  // A sleep meant to end at sleepEnd(due) ended at `woke`.
  void woke(std::int64_t due, std::int64_t woke) {
    if (!timed_) return;
    std::int64_t late = std::clamp<std::int64_t>(woke - sleepEnd(due), 0, kMostLateUs);
    lateUs_ = (7 * lateUs_ + late) / 8;
    while (nowUs() < due) {
    }
  }

 private:
  static constexpr std::int64_t kMostLateUs = 300;
  bool timed_;
  std::int64_t lateUs_ = 0;
};

bool watchesStdin() {
  struct stat input {};
  return fstat(0, &input) == 0 && (S_ISFIFO(input.st_mode) || S_ISSOCK(input.st_mode));
}

bool parentGone(const std::optional<pid_t>& parent) { return parent && kill(*parent, 0) != 0 && errno == ESRCH; }

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (std::string problem = parse(argc, argv, options); !problem.empty()) {
    std::fprintf(stderr, "module-sim: %s (see --help)\n", problem.c_str());
    return 2;
  }
  PseudoTerminal pty;
  if (!pty.open()) {
    std::fprintf(stderr, "module-sim: no pseudo-terminal: %s\n", std::strerror(errno));
    return 1;
  }
  // Measured before anybody else can open the line.
  const Delivery delivery = options.lineTiming ? measureDelivery(pty) : Delivery{};
  std::optional<PathFile> portFile;
  if (!options.portFile.empty()) {
    portFile.emplace(options.portFile);
    FileResult written = portFile->files().writeOwnFile(portFile->name, pty.path + "\n");
    if (!written) {
      std::fprintf(stderr, "module-sim: %s\n", written.error.c_str());
      return 1;
    }
  }
  std::printf("%s\n", pty.path.c_str());
  std::fflush(stdout);

  struct sigaction ending {};
  ending.sa_handler = requestEnd;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &ending, nullptr);
  // Timed bytes are paced by sleeps that must end on time.
  prctl(PR_SET_TIMERSLACK, 1UL);

  ModuleMachine machine(options.settings);
  if (options.verbose) {
    machine.log = [](const std::string& line) { std::fprintf(stderr, "module-sim: %s\n", line.c_str()); };
  }
  Line line(options.lineTiming, options.latencyUs, delivery);
  Waker waker(options.lineTiming);
  const bool stdinWatched = watchesStdin();

  while (!endRequested && !parentGone(options.parent)) {
    std::int64_t now = nowUs();
    while (!line.incoming.empty() && line.incoming.front().atUs <= now) {
      Timed byte = line.incoming.front();
      line.incoming.pop_front();
      machine.hostByte(byte.value, byte.atUs);
      line.fromModule(machine.takeOutput(), byte.atUs);
    }
    for (std::optional<std::int64_t> due = machine.nextTimerUs(); due && *due <= now; due = machine.nextTimerUs()) {
      machine.timer(now);
      line.fromModule(machine.takeOutput(), now);
    }
    std::vector<std::uint8_t> ready;
    while (!line.outgoing.empty() && line.outgoing.front().atUs <= now) {
      ready.push_back(line.outgoing.front().value);
      line.outgoing.pop_front();
    }
    // Bytes the line cannot take (nobody has read the last ones) are lost.
    if (!ready.empty() && write(pty.master, ready.data(), ready.size()) < 0 && errno != EAGAIN) break;

    std::optional<std::int64_t> due = machine.nextTimerUs();
    if (!line.incoming.empty()) due = std::min(due.value_or(line.incoming.front().atUs), line.incoming.front().atUs);
    if (!line.outgoing.empty()) due = std::min(due.value_or(line.outgoing.front().atUs), line.outgoing.front().atUs);
    std::int64_t wake = now + (options.parent ? kParentCheckUs : 3'600'000'000LL);
    if (due) wake = std::min(wake, waker.sleepEnd(*due));
    std::int64_t sleepUs = std::max<std::int64_t>(wake - now, 0);
    timespec timeout{static_cast<time_t>(sleepUs / 1'000'000), static_cast<long>(sleepUs % 1'000'000) * 1000};
    pollfd watched[2] = {{pty.master, POLLIN, 0}, {0, POLLIN, 0}};
    int woken = ppoll(watched, stdinWatched ? 2 : 1, &timeout, nullptr);
    if (woken == 0 && due && waker.sleepEnd(*due) == wake) waker.woke(*due, nowUs());
    if (woken <= 0) continue;

    if (watched[0].revents & POLLIN) {
      std::uint8_t buffer[256];
      ssize_t got = read(pty.master, buffer, sizeof buffer);
      std::int64_t arrived = nowUs();
      for (ssize_t k = 0; k < got; ++k) line.fromHost(buffer[k], arrived);
    }
    if (stdinWatched && watched[1].revents) {
      char discard[256];
      if (read(0, discard, sizeof discard) <= 0) break;
    }
  }
  // A port file left behind names a pseudo-terminal that is gone; the next
  // start writes over it.
  if (portFile) (void)portFile->files().remove(portFile->name);
  return 0;
}
