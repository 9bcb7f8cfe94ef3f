// Terminal: the real Console, on the user's terminal.
//
// The Terminal owns the Screen the program draws on and shows it through the
// Renderer whenever the program waits for input, calls `present`, or (at
// most every few tens of milliseconds) asks `keyPressed` during long work.
// Keys come from the terminal's bytes through the key decoder into a queue.
//
// Life cycle: construct on the descriptors of the terminal (normally 0 and
// 1; tests pass a pseudo-terminal), call `start`, and if it fails print its
// reason and end without drawing. `start` switches to raw mode and the
// alternate screen and asks whether the terminal speaks the kitty keyboard
// protocol (keys typed meanwhile are kept). `stop`, the destructor, exit()
// and the fatal signals all restore the terminal; `start` may follow `stop`
// again (the screen is then drawn anew). While not started there is no input:
// `readKey` gives Esc and waits end at once. The descriptors stay the
// caller's. At most one Terminal can be started at a time.
//
// A terminal smaller than 80x25 shows a notice instead of the screen until it
// is made large enough; a larger one shows the screen at its top left. Keys
// typed while the notice stands are dropped, and so are pastes: nothing may
// change the text where the user cannot see it. (Modifier keys are still
// followed, so that the shift state is right afterwards.)
//
// A bracketed paste is one paste from its start marker to its end marker,
// however long the pauses between its bytes: its text is never taken for
// typed keys. Only when no byte at all has come for `pasteQuietMs` is the
// end marker taken to be lost; the bytes after that are keys again (so an
// Esc typed after such a broken paste works once the pause has passed).
//
// The program is ended from outside by SIGTERM, SIGHUP or SIGINT, and by the
// terminal going away (hang-up, I/O error), which counts as a hang-up. The
// Terminal notices it the next time it looks for input (every wait, and every
// keyPressed during long work), calls the ending handler, restores the
// terminal, prints what the handler returned on the standard error and ends
// the program as the signal ends it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/renderer.h"
#include "platform/screen.h"
#include "platform/tty.h"

struct [[nodiscard]] TerminalStart {
  bool ok = true;
  std::string error;  // why the terminal cannot be used, for the user (UTF-8)
  explicit operator bool() const { return ok; }
};

class Terminal final : public Console {
 public:
  // By default the standard input and output. `answerWaitMs` bounds the wait
  // for the answers to the start-up queries (slow links may want more);
  // `pasteQuietMs` is the pause after which a paste without its end marker
  // is given up.
  explicit Terminal(int inputFd = 0, int outputFd = 1, int answerWaitMs = 300, int pasteQuietMs = 3000)
      : inputFd_(inputFd), outputFd_(outputFd), answerWaitMs_(answerWaitMs), pasteQuietMs_(pasteQuietMs) {}
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  ~Terminal() override { stop(); }

  TerminalStart start();
  // Runs, outside any signal handler, when the program is ended from outside,
  // while the terminal is still set up; returns what to print on the
  // standard error afterwards (UTF-8, may be empty). Empty: nothing to do.
  void setEndingHandler(std::function<std::string()> handler) { endingHandler_ = std::move(handler); }
  // Restores the terminal. Idempotent.
  void stop();

  // Whether the terminal answered the kitty keyboard query at start.
  bool kittyKeyboard() const { return kitty_; }
  // Every byte written to the terminal so far.
  std::uint64_t bytesWritten() const { return bytesWritten_; }

  Screen& screen() override { return screen_; }
  bool keyPressed() override;
  std::uint8_t readKey() override;
  std::uint8_t shiftState() override;
  bool lastKeyFromKeypad() override { return lastKey_.keypad; }
  bool lastKeyPasted() override { return lastKey_.pasted; }
  void waitForInput(int timeoutMs) override;
  void present() override { render(); }

 private:
  void askTerminal();
  // Waits up to `timeoutMs` (-1 without limit) for bytes or a signal, then
  // decodes whatever arrived. True when a key or a modifier change came.
  bool pump(int timeoutMs);
  bool readBytes();
  bool decodePending();
  // Takes the events of a decoding and the bytes it used.
  bool accept(const DecodedInput& decoded);
  // The wait for more of a paste that has begun: -1 when none is open.
  int pasteWaitMs() const;
  void readSize();
  bool tooSmall() const;
  void render();
  void send(std::string_view bytes);
  // Ends the program when a signal asked for it.
  void endIfAsked();
  [[noreturn]] void end(int signalNumber);
  [[noreturn]] void hangUp();

  int inputFd_;
  int outputFd_;
  int answerWaitMs_;
  int pasteQuietMs_;
  Screen screen_;
  Renderer renderer_;
  RawTty tty_;
  bool started_ = false;
  bool kitty_ = false;
  bool kittyAnswered_ = false;
  bool attributesAnswered_ = false;

  std::string pending_;   // input bytes that do not yet form a whole sequence
  bool inPaste_ = false;  // the bytes go on with a paste that has not ended
  std::int64_t lastInputMs_ = 0;
  std::deque<InputEvent> keys_;
  bool scanCodePending_ = false;  // readKey gave the front key's 0, its scan code is next
  InputEvent lastKey_;
  std::uint8_t lastShift_ = 0;      // of the key last read, until the next wait
  std::uint8_t modifiersHeld_ = 0;  // the modifier keys down now, where the terminal tells

  int columns_ = 0;  // 0 when the terminal does not tell its size
  int rows_ = 0;
  bool noticeShown_ = false;
  std::int64_t lastRenderMs_ = 0;
  std::string output_;
  std::uint64_t bytesWritten_ = 0;
  std::function<std::string()> endingHandler_;
};
