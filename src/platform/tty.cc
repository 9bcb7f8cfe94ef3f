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

constexpr int kRestoringSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kRestoringCount = sizeof kRestoringSignals / sizeof kRestoringSignals[0];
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
  struct sigaction previous[kRestoringCount] = {};
  bool installed[kRestoringCount] = {};
  struct sigaction previousWinch = {};
  bool exitHookRegistered = false;
};

RestoreRecord record;

// Async-signal-safe: write(2), poll(2) and tcsetattr(3) only.
void writeRestoreBytes() {
  const char* data = record.bytes;
  std::size_t left = record.length;
  while (left > 0) {
    ssize_t written = write(record.outputFd, data, left);
    if (written > 0) {
      data += written;
      left -= static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && errno == EAGAIN) {
      pollfd out{record.outputFd, POLLOUT, 0};
      if (poll(&out, 1, 100) <= 0) return;
    } else {
      return;  // the terminal is gone; nothing more to restore on it
    }
  }
}

void restoreTerminal() {
  if (!record.active) return;
  record.active = 0;
  writeRestoreBytes();
  tcsetattr(record.inputFd, TCSANOW, &record.saved);
}

void restoreAtExit() { restoreTerminal(); }

void onEndingSignal(int signalNumber) {
  const int savedErrno = errno;
  restoreTerminal();
  // Hand the signal back to whoever had it before (usually the default
  // action): it is delivered again as soon as this handler returns, and for
  // a fault the faulting instruction raises it anew.
  for (int i = 0; i < kRestoringCount; ++i) {
    if (kRestoringSignals[i] == signalNumber) sigaction(signalNumber, &record.previous[i], nullptr);
  }
  raise(signalNumber);
  errno = savedErrno;
}

void onWindowChange(int) {
  const int savedErrno = errno;
  const char wake = 'w';
  // A full pipe already wakes the program; the byte can be dropped.
  [[maybe_unused]] ssize_t ignored = write(record.wakeWrite, &wake, 1);
  errno = savedErrno;
}

sigset_t handledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signalNumber : kRestoringSignals) sigaddset(&set, signalNumber);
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
  struct sigaction action = {};
  action.sa_mask = handledSignals();
  action.sa_handler = onEndingSignal;
  for (int i = 0; i < kRestoringCount; ++i) {
    sigaction(kRestoringSignals[i], nullptr, &record.previous[i]);
    // A signal the caller chose to ignore (nohup) stays ignored.
    record.installed[i] = record.previous[i].sa_handler != SIG_IGN;
    if (record.installed[i]) sigaction(kRestoringSignals[i], &action, nullptr);
  }
  action.sa_handler = onWindowChange;
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, &record.previousWinch);
}

void removeHandlers() {
  for (int i = 0; i < kRestoringCount; ++i) {
    if (record.installed[i]) sigaction(kRestoringSignals[i], &record.previous[i], nullptr);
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
}

int RawTty::wakeFd() const { return record.wakeRead; }

bool RawTty::takeResize() {
  // Only SIGWINCH writes to the pipe, so any byte in it is a resize.
  bool resized = false;
  char drain[64];
  while (read(record.wakeRead, drain, sizeof drain) > 0) resized = true;
  return resized;
}

void RawTty::endAfterHangup() {
  {
    SignalBlock block;
    restoreTerminal();
    removeHandlers();
  }
  struct sigaction defaultAction = {};
  defaultAction.sa_handler = SIG_DFL;
  sigaction(SIGHUP, &defaultAction, nullptr);
  sigset_t hangup;
  sigemptyset(&hangup);
  sigaddset(&hangup, SIGHUP);
  sigprocmask(SIG_UNBLOCK, &hangup, nullptr);
  raise(SIGHUP);
  _exit(128 + SIGHUP);
}
