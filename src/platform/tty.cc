#include "platform/tty.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

// The first kEndingCount ask the program to end; the others are fatal.
constexpr int kHandledSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kHandledCount = sizeof kHandledSignals / sizeof kHandledSignals[0];
constexpr int kEndingCount = 3;
constexpr std::size_t kMaxRestoreBytes = 63;

// What the signal handlers need to put the terminal back. It is global only
// because a handler receives nothing but the signal number; RawTty is its
// sole writer, and changes it with the handled signals blocked.
struct RestoreRecord {
  volatile std::sig_atomic_t active = 0;
  int inputFd = -1;
  int outputFd = -1;
  termios saved{};
  char bytes[kMaxRestoreBytes + 1] = {};
  std::size_t length = 0;
  int wakeRead = -1;
  int wakeWrite = -1;
  volatile std::sig_atomic_t endingSignal = 0;  // the first that asked to end
  volatile std::sig_atomic_t resized = 0;
  struct sigaction previous[kHandledCount] = {};
  bool installed[kHandledCount] = {};
  struct sigaction previousWinch = {};
  bool exitHookRegistered = false;
};

RestoreRecord record;

// Writes what a terminal takes within a moment. A terminal that takes
// nothing more (its reader stalled) must not cost the program its end, so
// the write never blocks; the flag belongs to the open terminal, which
// others share, so it is put back. Async-signal-safe: fcntl(2), write(2)
// and poll(2) only.
void writeWithoutBlocking(int fd, const char* data, std::size_t left) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  while (left > 0) {
    ssize_t written = write(fd, data, left);
    if (written > 0) {
      data += written;
      left -= static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && errno == EAGAIN) {
      pollfd out{fd, POLLOUT, 0};
      if (poll(&out, 1, 100) <= 0) break;
    } else {
      break;  // the terminal is gone
    }
  }
  if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags);
}

// Async-signal-safe: writeWithoutBlocking and tcsetattr(3) only.
void restoreTerminal() {
  if (!record.active) return;
  record.active = 0;
  writeWithoutBlocking(record.outputFd, record.bytes, record.length);
  tcsetattr(record.inputFd, TCSANOW, &record.saved);
}

void restoreAtExit() { restoreTerminal(); }

void onFatalSignal(int signalNumber) {
  const int savedErrno = errno;
  restoreTerminal();
  // Hand the signal back to whoever had it before (usually the default
  // action): it is delivered again as soon as this handler returns, and for
  // a fault the faulting instruction raises it anew.
  for (int i = 0; i < kHandledCount; ++i) {
    if (kHandledSignals[i] == signalNumber) sigaction(signalNumber, &record.previous[i], nullptr);
  }
  raise(signalNumber);
  errno = savedErrno;
}

void wakeProgram() {
  const char wake = 'w';
  // A full pipe already wakes the program; the byte can be dropped.
  [[maybe_unused]] ssize_t ignored = write(record.wakeWrite, &wake, 1);
}

void onEndingRequest(int signalNumber) {
  const int savedErrno = errno;
  // A hang-up often comes twice (from the terminal and from the shell): the
  // first one is the answer the program gives.
  if (record.endingSignal == 0) record.endingSignal = signalNumber;
  wakeProgram();
  errno = savedErrno;
}

void onWindowChange(int) {
  const int savedErrno = errno;
  record.resized = 1;
  wakeProgram();
  errno = savedErrno;
}

sigset_t handledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signalNumber : kHandledSignals) sigaddset(&set, signalNumber);
  sigaddset(&set, SIGWINCH);
  return set;
}

// Blocks the handled signals for its lifetime, so the record never changes
// under a handler.
class SignalBlock {
 public:
  SignalBlock() {
    sigset_t set = handledSignals();
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalBlock() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t old_;
};

void copyRestoreBytes(std::string_view bytes) {
  assert(bytes.size() <= kMaxRestoreBytes);
  record.length = std::min(bytes.size(), kMaxRestoreBytes);
  std::memcpy(record.bytes, bytes.data(), record.length);
}

void installHandlers() {
  struct sigaction fatal = {};
  fatal.sa_mask = handledSignals();
  fatal.sa_handler = onFatalSignal;
  // The others only wake the program. An end interrupts a call that blocks
  // (a write to a terminal that takes nothing more), so that the program
  // can answer it; a resize lets the call go on.
  struct sigaction ending = fatal;
  ending.sa_handler = onEndingRequest;
  for (int i = 0; i < kHandledCount; ++i) {
    sigaction(kHandledSignals[i], nullptr, &record.previous[i]);
    // A signal the caller chose to ignore (nohup) stays ignored.
    record.installed[i] = record.previous[i].sa_handler != SIG_IGN;
    if (record.installed[i]) sigaction(kHandledSignals[i], i < kEndingCount ? &ending : &fatal, nullptr);
  }
  struct sigaction resize = fatal;
  resize.sa_handler = onWindowChange;
  resize.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &resize, &record.previousWinch);
}

void removeHandlers() {
  for (int i = 0; i < kHandledCount; ++i) {
    if (record.installed[i]) sigaction(kHandledSignals[i], &record.previous[i], nullptr);
    record.installed[i] = false;
  }
  sigaction(SIGWINCH, &record.previousWinch, nullptr);
}

termios rawSettings(const termios& cooked) {
  termios raw = cooked;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // Reads follow poll(), so one byte is always there: never block for more.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

void closeWakePipe() {
  if (record.wakeRead >= 0) close(record.wakeRead);
  if (record.wakeWrite >= 0) close(record.wakeWrite);
  record.wakeRead = record.wakeWrite = -1;
}

}  // namespace

std::string RawTty::enter(int inputFd, int outputFd, std::string_view restoreBytes) {
  if (entered_ || record.active) return "the terminal is already in raw mode";
  termios cooked{};
  if (tcgetattr(inputFd, &cooked) != 0) return std::strerror(errno);
  int wake[2];
  if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) return std::strerror(errno);

  SignalBlock block;
  record.inputFd = inputFd;
  record.outputFd = outputFd;
  record.saved = cooked;
  record.wakeRead = wake[0];
  record.wakeWrite = wake[1];
  record.endingSignal = 0;
  record.resized = 0;
  copyRestoreBytes(restoreBytes);
  if (!record.exitHookRegistered) record.exitHookRegistered = std::atexit(restoreAtExit) == 0;
  installHandlers();
  const termios raw = rawSettings(cooked);
  if (tcsetattr(inputFd, TCSANOW, &raw) != 0) {
    const std::string reason = std::strerror(errno);
    removeHandlers();
    closeWakePipe();
    return reason;
  }
  record.active = 1;
  entered_ = true;
  return {};
}

void RawTty::setRestoreBytes(std::string_view restoreBytes) {
  SignalBlock block;
  copyRestoreBytes(restoreBytes);
}

void RawTty::leave() {
  if (!entered_) return;
  SignalBlock block;
  restoreTerminal();
  removeHandlers();
  closeWakePipe();
  entered_ = false;
  // An end that was asked for and never answered: raised while blocked, it
  // reaches the handler it would have reached without us once the block
  // ends.
  if (const int pending = record.endingSignal; pending != 0) {
    record.endingSignal = 0;
    raise(pending);
  }
}

int RawTty::wakeFd() const { return record.wakeRead; }

bool RawTty::takeResize() {
  // Blocked, so that a resize signalled now is not cleared unseen.
  SignalBlock block;
  char drain[64];
  while (read(record.wakeRead, drain, sizeof drain) > 0) {
  }
  const bool resized = record.resized != 0;
  record.resized = 0;
  return resized;
}

int RawTty::endingSignal() const { return record.endingSignal; }

void RawTty::endBySignal(int signalNumber, std::string_view farewell) {
  // Everything stays blocked up to the end, so that a second signal (a
  // hang-up often comes twice) cannot end the program before the farewell.
  sigset_t all = handledSignals();
  sigprocmask(SIG_BLOCK, &all, nullptr);
  restoreTerminal();
  removeHandlers();
  closeWakePipe();
  entered_ = false;
  // The standard error is usually the terminal, which may be stalled too.
  writeWithoutBlocking(STDERR_FILENO, farewell.data(), farewell.size());
  struct sigaction defaultAction = {};
  defaultAction.sa_handler = SIG_DFL;
  sigaction(signalNumber, &defaultAction, nullptr);
  raise(signalNumber);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signalNumber);
  sigprocmask(SIG_UNBLOCK, &one, nullptr);
  _exit(128 + signalNumber);
}
