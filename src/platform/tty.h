// RawTty: the user's terminal in raw mode, and the promise to put it back.
//
// `enter` saves the terminal's settings and switches it to raw mode: no echo,
// no line editing, no signals from keys (Ctrl+C arrives as byte 3), no flow
// control, 8-bit bytes, and no output processing. From then on the terminal
// is restored (the restore bytes written, the settings put back) on `leave`,
// on the destructor, at exit(), on SIGINT, SIGTERM, SIGHUP and SIGQUIT, and
// on the fatal signals SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT; after a
// signal the signal is raised again with its default action, so the program
// ends as it would have. SIGWINCH only wakes the program: `wakeFd` becomes
// readable and `takeResize` reports it.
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

  // The terminal has gone away: restores what can be restored and ends the
  // program as a hang-up does.
  [[noreturn]] void endAfterHangup();

 private:
  bool entered_ = false;
};
