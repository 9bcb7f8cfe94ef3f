#include "platform/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>

namespace {

// Switches to the alternate screen and to bracketed paste (pasted text is
// then never taken for keys like Esc), then asks for the kitty keyboard flags
// and the primary device attributes. Every terminal answers the latter, so
// its answer ends the wait for the former.
constexpr std::string_view kStartBytes = "\x1b[?1049h\x1b[?2004h\x1b=\x1b[?u\x1b[c";
// Kitty keyboard flags: disambiguate escape codes (1), report event types
// (2), report alternate keys (4), report all keys as escape codes (8), and
// report the text a key types (16), which alone knows the layout's AltGr
// characters.
constexpr std::string_view kPushKittyFlags = "\x1b[>31u";
// Paste, colours and cursor back to normal, then the main screen again.
constexpr std::string_view kRestoreBytes = "\x1b[?2004l\x1b>\x1b[0m\x1b[?25h\x1b[?1049l";
// The kitty flags live per screen, so they are popped before leaving the
// alternate screen.
constexpr std::string_view kPopKittyFlags = "\x1b[<u";

// How long the rest of a sequence may take to arrive once it has begun.
constexpr int kSequenceWaitMs = 50;
// During long work that only asks whether a key is waiting, the screen is
// still shown this often.
constexpr int kRefreshMs = 40;

std::int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int remainingMs(std::int64_t deadline) {
  const std::int64_t left = deadline - nowMs();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

TerminalStart Terminal::start() {
  if (started_) return {};
  if (!isatty(inputFd_) || !isatty(outputFd_)) {
    return {false, "standard input and output must be a terminal"};
  }
  const std::string failure = tty_.enter(inputFd_, outputFd_, kRestoreBytes);
  if (!failure.empty()) return {false, "cannot set up the terminal: " + failure};
  started_ = true;
  kitty_ = kittyAnswered_ = attributesAnswered_ = false;
  inPaste_ = false;
  noticeShown_ = false;
  renderer_.invalidate();
  readSize();
  askTerminal();
  return {};
}

void Terminal::stop() {
  if (!started_) return;
  tty_.leave();
  started_ = false;
}

void Terminal::askTerminal() {
  send(kStartBytes);
  const std::int64_t deadline = nowMs() + answerWaitMs_;
  while (!attributesAnswered_) {
    const int left = remainingMs(deadline);
    if (left == 0) break;
    pump(left);
  }
  if (!kittyAnswered_) return;
  kitty_ = true;
  send(kPushKittyFlags);
  tty_.setRestoreBytes(std::string(kPopKittyFlags) + std::string(kRestoreBytes));
}

bool Terminal::keyPressed() {
  if (keys_.empty()) pump(0);
  if (nowMs() - lastRenderMs_ >= kRefreshMs) render();
  return !keys_.empty();
}

std::uint8_t Terminal::readKey() {
  if (!started_ && keys_.empty()) return 27;
  while (keys_.empty()) waitForInput(-1);
  const InputEvent key = keys_.front();
  if (scanCodePending_) {
    scanCodePending_ = false;
    keys_.pop_front();
    return key.scanCode;
  }
  lastKey_ = key;
  lastShift_ = key.shift;
  if (key.charCode == 0) {
    scanCodePending_ = true;
    return 0;
  }
  keys_.pop_front();
  return key.charCode;
}

std::uint8_t Terminal::shiftState() {
  if (keys_.empty()) pump(0);
  // Alt of a key already read is not reported: callers that watch Alt wait
  // for it to be released, and a terminal without modifier events never
  // tells that (in the kitty protocol the held Alt comes from its events).
  const std::uint8_t keyShift = keys_.empty() ? lastShift_ & ~shift::kAlt : keys_.front().shift;
  return keyShift | modifiersHeld_;
}

void Terminal::waitForInput(int timeoutMs) {
  render();
  if (!started_ || !keys_.empty()) return;
  lastShift_ = 0;
  if (timeoutMs < 0) {
    while (!pump(-1)) {
    }
    return;
  }
  const std::int64_t deadline = nowMs() + timeoutMs;
  while (!pump(remainingMs(deadline))) {
    if (remainingMs(deadline) == 0) return;
  }
}

int Terminal::pasteWaitMs() const { return inPaste_ ? remainingMs(lastInputMs_ + pasteQuietMs_) : -1; }

bool Terminal::pump(int timeoutMs) {
  if (!started_) return false;
  endIfAsked();
  const int pasteWait = pasteWaitMs();
  if (pasteWait >= 0 && (timeoutMs < 0 || pasteWait < timeoutMs)) timeoutMs = pasteWait;
  pollfd fds[2] = {{inputFd_, POLLIN, 0}, {tty_.wakeFd(), POLLIN, 0}};
  const int ready = poll(fds, 2, timeoutMs);
  endIfAsked();
  if (ready <= 0) {  // timeout, or a signal that the pipe reports
    if (pasteWaitMs() == 0) {
      // No byte for so long: the paste's end marker is lost. What it held
      // back (a cut marker or character) is no key, and what comes next is
      // typed.
      inPaste_ = false;
      pending_.clear();
    }
    return false;
  }
  if (fds[1].revents & POLLIN && tty_.takeResize()) {
    readSize();
    noticeShown_ = false;
    renderer_.invalidate();
    render();
  }
  if (fds[0].revents & POLLIN) {
    if (!readBytes()) return false;
  } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    hangUp();
  } else {
    return false;
  }
  return decodePending();
}

bool Terminal::readBytes() {
  char buffer[4096];
  const ssize_t count = read(inputFd_, buffer, sizeof buffer);
  if (count > 0) {
    pending_.append(buffer, static_cast<std::size_t>(count));
    lastInputMs_ = nowMs();
    return true;
  }
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  hangUp();  // end of file or an I/O error: the terminal is gone
}

bool Terminal::decodePending() {
  bool arrived = false;
  while (!pending_.empty()) {
    arrived |= accept(decodeInput(pending_, false, modifiersHeld_, inPaste_));
    // The rest of a paste may take its time; pump bounds the wait.
    if (pending_.empty() || inPaste_) break;
    // A sequence has begun: give the rest a moment to arrive before deciding
    // that it is a key of its own (Esc, Alt+key) or a broken one.
    pollfd more{inputFd_, POLLIN, 0};
    if (poll(&more, 1, kSequenceWaitMs) > 0 && (more.revents & POLLIN) && readBytes()) continue;
    arrived |= accept(decodeInput(pending_, true, modifiersHeld_, inPaste_));
    if (!inPaste_) pending_.clear();
  }
  return arrived;
}

bool Terminal::accept(const DecodedInput& decoded) {
  pending_.erase(0, decoded.consumed);
  inPaste_ = decoded.inPaste;
  // Keys would change the text unseen while the screen is not shown.
  const bool unseen = tooSmall();
  bool arrived = false;
  for (const InputEvent& event : decoded.events) {
    switch (event.kind) {
      case InputEvent::Kind::kKey:
        if (event.charCode == 0 && event.scanCode == 0) break;
        if (kitty_ && !event.pasted) {
          // A typed key tells the modifiers truly held, which repairs a
          // release that went to another window.
          constexpr std::uint8_t kShifts = shift::kLeftShift | shift::kRightShift;
          if (!(event.shift & kShifts)) modifiersHeld_ &= ~kShifts;
          if (!(event.shift & shift::kCtrl)) modifiersHeld_ &= ~shift::kCtrl;
          if (!(event.shift & shift::kAlt)) modifiersHeld_ &= ~shift::kAlt;
        }
        if (unseen) break;
        keys_.push_back(event);
        arrived = true;
        break;
      case InputEvent::Kind::kModifiers:
        // Alt pressed and released alone is a command: not while unseen.
        if (event.shift != modifiersHeld_ && !unseen) arrived = true;
        modifiersHeld_ = event.shift;
        break;
      case InputEvent::Kind::kKittySupported:
        kittyAnswered_ = true;
        break;
      case InputEvent::Kind::kDeviceAttributes:
        attributesAnswered_ = true;
        break;
    }
  }
  return arrived;
}

void Terminal::readSize() {
  winsize size{};
  if (ioctl(outputFd_, TIOCGWINSZ, &size) == 0) {
    columns_ = size.ws_col;
    rows_ = size.ws_row;
  } else {
    columns_ = rows_ = 0;
  }
}

// A terminal that does not tell its size is taken to be large enough.
bool Terminal::tooSmall() const {
  return columns_ > 0 && rows_ > 0 && (columns_ < Screen::kColumns || rows_ < Screen::kRows);
}

void Terminal::render() {
  if (!started_) return;
  lastRenderMs_ = nowMs();
  output_.clear();
  if (!tooSmall()) {
    noticeShown_ = false;
    renderer_.render(screen_, output_);
  } else if (!noticeShown_) {
    noticeShown_ = true;
    renderer_.renderTooSmall(columns_, rows_, output_);
  }
  send(output_);
}

void Terminal::send(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A terminal that takes nothing more must not keep an end from coming:
    // the signal interrupts a blocked write.
    endIfAsked();
    const ssize_t written = write(outputFd_, bytes.data() + done, bytes.size() - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
      bytesWritten_ += static_cast<std::uint64_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && errno == EAGAIN) {
      pollfd out{outputFd_, POLLOUT, 0};
      poll(&out, 1, -1);
      if (out.revents & (POLLHUP | POLLERR | POLLNVAL)) hangUp();
    } else {
      hangUp();
    }
  }
}

void Terminal::endIfAsked() {
  if (const int signalNumber = tty_.endingSignal(); signalNumber != 0) end(signalNumber);
}

void Terminal::end(int signalNumber) {
  // No input any more, and the handler is taken out first: whatever it does
  // cannot come back here.
  started_ = false;
  std::function<std::string()> handler = std::move(endingHandler_);
  endingHandler_ = nullptr;
  const std::string farewell = handler ? handler() : std::string();
  tty_.endBySignal(signalNumber, farewell);
}

void Terminal::hangUp() { end(SIGHUP); }
