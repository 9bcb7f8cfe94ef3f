// RawTty: the user's terminal in raw mode, and the promise to put it back.
//
// `enter` saves the terminal's settings and switches it to raw mode: no echo,
// no line editing, no signals from keys (Ctrl+C arrives as byte 3), no flow
// control, 8-bit bytes, and no output processing. From then on the terminal
// is restored (the restore bytes written, the settings put back) on `leave`,
// on the destructor, at exit(), and on the fatal signals SIGQUIT, SIGSEGV,
// SIGBUS, SIGFPE, SIGILL and SIGABRT, whose handler restores it and raises
// the signal again with its default action, so the program ends as it would
// have.
//
// SIGTERM, SIGHUP and SIGINT ask the program to end, and it may still have
// work to do first (keep the user's text), which no signal handler can do
// safely. Their handler only records the first of them and wakes the
// program: `wakeFd` becomes readable and `endingSignal` tells it; the
// program then ends through `endBySignal`. One that is still unanswered when
// the terminal is left ends the program then. SIGWINCH only wakes the
// program; `takeResize` reports it.
//
// Signal handlers cannot be handed an object, so the state they need lives
// in one record inside tty.cc; hence at most one RawTty may be entered at a
// time in a process. Only async-signal-safe calls touch it from a handler.
#pragma once

#include <string>
#include <string_view>

class RawTty {
 public:
  RawTty() = default;
  RawTty(const RawTty&) = delete;
  RawTty& operator=(const RawTty&) = delete;
  ~RawTty() { leave(); }

  // Switches `inputFd` to raw mode; `restoreBytes` will be written to
  // `outputFd` when the terminal is restored. Returns an empty string on
  // success, otherwise why it failed (the terminal is then unchanged).
  // REQUIRES: no RawTty is entered.
  std::string enter(int inputFd, int outputFd, std::string_view restoreBytes);

  // Replaces the bytes written on restore (at most 63).
  void setRestoreBytes(std::string_view restoreBytes);

  // Restores the terminal and removes the signal handlers. Idempotent.
  void leave();

  bool entered() const { return entered_; }

  // Readable when a signal needs the program's attention.
  int wakeFd() const;
  // Empties the wake pipe; true when the window size changed since the last
  // call.
  bool takeResize();
  // The signal that asked the program to end (SIGTERM, SIGHUP, SIGINT), or 0.
  int endingSignal() const;

  // Restores what can be restored of the terminal, writes `farewell` to the
  // standard error, and ends the program as `signalNumber` ends it with its
  // default action (a hang-up when the terminal has gone away).
  [[noreturn]] void endBySignal(int signalNumber, std::string_view farewell);

 private:
  bool entered_ = false;
};
