#include "platform/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr const char* kKittyAnswer = "\x1b[?0u";
constexpr const char* kAttributesAnswer = "\x1b[?62;22c";
// Where the test answers the queries, a loaded machine must not make the
// answer come too late; where nobody answers, there is no point in waiting.
constexpr int kPatientMs = 10000;
constexpr int kImpatientMs = 20;

// A pseudo-terminal: the Terminal gets the slave side, the test plays the
// terminal emulator on the master side.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    resize(80, 25);
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) close(slave_);
    closeMaster();
  }

  int slave() const { return slave_; }
  void closeMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

  void resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);
  }

  void type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // What the program wrote within `timeoutMs`, in one read.
  std::string readSome(int timeoutMs) {
    char buffer[4096];
    pollfd in{master_, POLLIN, 0};
    if (poll(&in, 1, timeoutMs) <= 0) return {};
    const ssize_t count = read(master_, buffer, sizeof buffer);
    return count > 0 ? std::string(buffer, static_cast<std::size_t>(count)) : std::string();
  }

  // What the program wrote, read until nothing more came for `quietMs`.
  std::string output(int quietMs = 50) {
    std::string out;
    char buffer[4096];
    pollfd in{master_, POLLIN, 0};
    while (poll(&in, 1, quietMs) > 0) {
      const ssize_t count = read(master_, buffer, sizeof buffer);
      if (count <= 0) break;
      out.append(buffer, static_cast<std::size_t>(count));
    }
    return out;
  }

  // Plays a terminal that answers the start-up queries with `answer` once
  // they have arrived; returns what it saw up to then.
  std::thread answerQueries(std::string answer, std::string* seen) {
    return std::thread([this, answer, seen] {
      while (seen->find("\x1b[c") == std::string::npos) {
        std::string more = readSome(2000);
        if (more.empty()) return;
        *seen += more;
      }
      type(answer);
    });
  }

  // Starts `terminal` while answering its queries with `answer` (nothing
  // when empty); returns what the terminal sent up to the answer.
  std::string startAnswering(Terminal& terminal, const std::string& answer) {
    std::string seen;
    std::thread emulator;
    if (!answer.empty()) emulator = answerQueries(answer, &seen);
    const TerminalStart started = terminal.start();
    if (emulator.joinable()) emulator.join();
    EXPECT_TRUE(started) << started.error;
    return seen;
  }

  termios settings() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

void expectSameSettings(const termios& before, const termios& after) {
  EXPECT_EQ(before.c_iflag, after.c_iflag);
  EXPECT_EQ(before.c_oflag, after.c_oflag);
  EXPECT_EQ(before.c_lflag, after.c_lflag);
  EXPECT_EQ(before.c_cflag, after.c_cflag);
  EXPECT_EQ(std::memcmp(before.c_cc, after.c_cc, sizeof before.c_cc), 0);
}

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

TEST(Terminal, KittyAnswerPushesFlagsThatStopPopsBeforeLeavingTheAlternateScreen) {
  PseudoTerminal pty;
  const termios before = pty.settings();
  Terminal terminal(pty.slave(), pty.slave(), kPatientMs);
  const std::string seen = pty.startAnswering(terminal, std::string(kKittyAnswer) + kAttributesAnswer);
  EXPECT_TRUE(terminal.kittyKeyboard());
  EXPECT_TRUE(contains(seen, "\x1b[?1049h\x1b[?2004h\x1b=\x1b[?u\x1b[c"));
  EXPECT_TRUE(contains(pty.output(), "\x1b[>31u"));

  terminal.stop();
  const std::string restore = pty.output();
  ASSERT_TRUE(contains(restore, "\x1b[<u"));
  ASSERT_TRUE(contains(restore, "\x1b[?1049l"));
  EXPECT_LT(restore.find("\x1b[<u"), restore.find("\x1b[?1049l"));
  EXPECT_TRUE(contains(restore, "\x1b[?25h"));
  EXPECT_TRUE(contains(restore, "\x1b[0m"));
  expectSameSettings(before, pty.settings());
}

TEST(Terminal, WithoutAKittyAnswerNoFlagsArePushedOrPopped) {
  struct Case {
    const char* name;
    std::string answer;  // empty: the terminal answers nothing at all
  };
  const Case cases[] = {{"attributes only", kAttributesAnswer}, {"silent", ""}};
  for (const Case& c : cases) {
    PseudoTerminal pty;
    const termios before = pty.settings();
    Terminal terminal(pty.slave(), pty.slave(), c.answer.empty() ? kImpatientMs : kPatientMs);
    const std::string seen = pty.startAnswering(terminal, c.answer);
    EXPECT_FALSE(terminal.kittyKeyboard()) << c.name;
    terminal.stop();
    const std::string all = seen + pty.output();
    EXPECT_TRUE(contains(all, "\x1b[?1049h")) << c.name;
    EXPECT_FALSE(contains(all, "\x1b[>")) << c.name;
    EXPECT_FALSE(contains(all, "\x1b[<u")) << c.name;
    EXPECT_TRUE(contains(all, "\x1b[?1049l")) << c.name;
    expectSameSettings(before, pty.settings());
  }
}

TEST(Terminal, RawModeWhileStarted) {
  PseudoTerminal pty;
  Terminal terminal(pty.slave(), pty.slave(), kImpatientMs);
  ASSERT_TRUE(terminal.start());
  const termios raw = pty.settings();
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  EXPECT_EQ(raw.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
}

TEST(Terminal, RefusesWhatIsNotATerminal) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  Terminal terminal(pipeFds[0], pipeFds[1]);
  const TerminalStart started = terminal.start();
  EXPECT_FALSE(started);
  EXPECT_FALSE(started.error.empty());
  close(pipeFds[0]);
  close(pipeFds[1]);
}

TEST(Terminal, KeysTypedDuringTheQueriesAndLaterArriveInOrder) {
  PseudoTerminal pty;
  Terminal terminal(pty.slave(), pty.slave(), kPatientMs);
  pty.startAnswering(terminal, std::string("a") + kAttributesAnswer + "b");
  pty.type("c\x1b[A");
  EXPECT_TRUE(terminal.keyPressed());
  EXPECT_EQ(terminal.readKey(), 'a');
  EXPECT_EQ(terminal.readKey(), 'b');
  EXPECT_EQ(terminal.readKey(), 'c');
  // An extended key is 0 and then its scan code; it counts as waiting
  // until the scan code has been read.
  EXPECT_EQ(terminal.readKey(), 0);
  EXPECT_TRUE(terminal.keyPressed());
  EXPECT_EQ(terminal.readKey(), 72);
  EXPECT_FALSE(terminal.keyPressed());
  // A lone Esc is known as soon as nothing follows it for a moment.
  pty.type("\x1b");
  EXPECT_EQ(terminal.readKey(), 27);
  // Ctrl+C is a key, not a signal.
  pty.type("\x03");
  EXPECT_EQ(terminal.readKey(), 3);
  // Alt+S carries Alt while it waits; once read, Alt no longer shows, or
  // a wait for Alt to be released would never end.
  // Pasted text is marked as such.
  pty.type("\x1b[200~q\x1b[201~z");
  EXPECT_EQ(terminal.readKey(), 'q');
  EXPECT_TRUE(terminal.lastKeyPasted());
  EXPECT_EQ(terminal.readKey(), 'z');
  EXPECT_FALSE(terminal.lastKeyPasted());
  pty.type("\x1bs");
  terminal.waitForInput(-1);
  while (!terminal.keyPressed()) terminal.waitForInput(-1);
  EXPECT_NE(terminal.shiftState() & shift::kAlt, 0);
  EXPECT_EQ(terminal.readKey(), 0);
  EXPECT_EQ(terminal.readKey(), 31);
  EXPECT_EQ(terminal.shiftState() & shift::kAlt, 0);
}

// Pauses far longer than a key's sequence may take, and the pause after
// which a paste without its end marker is given up, for the tests.
constexpr auto kPause = std::chrono::milliseconds(150);
constexpr int kPasteQuietMs = 300;

std::string readKeys(Terminal& terminal, std::size_t count, bool* allPasted) {
  std::string keys;
  *allPasted = true;
  for (std::size_t i = 0; i < count; ++i) {
    keys += static_cast<char>(terminal.readKey());
    *allPasted = *allPasted && terminal.lastKeyPasted();
  }
  return keys;
}

TEST(Terminal, APasteInBurstsIsOnePasteUntilItsEndMarker) {
  PseudoTerminal pty;
  Terminal terminal(pty.slave(), pty.slave(), kImpatientMs, kPasteQuietMs);
  ASSERT_TRUE(terminal.start());
  // The bursts come while the terminal waits for keys.
  std::thread typist([&pty] {
    // An ESC in a paste starts no key; the CR LF and the end marker are cut.
    for (std::string_view burst : {"\x1b[200~ab", "c\x1b", "d\r", "\nz\x1b[20", "1~q"}) {
      std::this_thread::sleep_for(kPause);
      pty.type(burst);
    }
  });
  bool pasted = false;
  EXPECT_EQ(readKeys(terminal, 6, &pasted), "abcd\rz");
  EXPECT_TRUE(pasted);
  EXPECT_EQ(terminal.readKey(), 'q');
  typist.join();
  EXPECT_FALSE(terminal.lastKeyPasted());
  EXPECT_FALSE(terminal.keyPressed());
}

TEST(Terminal, APasteWithoutItsEndMarkerEndsAfterAPauseWithoutBytes) {
  PseudoTerminal pty;
  Terminal terminal(pty.slave(), pty.slave(), kImpatientMs, kPasteQuietMs);
  ASSERT_TRUE(terminal.start());
  pty.type("\x1b[200~a\x1b[20");
  EXPECT_EQ(terminal.readKey(), 'a');
  EXPECT_TRUE(terminal.lastKeyPasted());
  terminal.waitForInput(2 * kPasteQuietMs);
  EXPECT_FALSE(terminal.keyPressed());
  // The user's Esc is a key again, and so is what follows.
  pty.type("\x1b");
  EXPECT_EQ(terminal.readKey(), 27);
  EXPECT_FALSE(terminal.lastKeyPasted());
  pty.type("x");
  EXPECT_EQ(terminal.readKey(), 'x');
  EXPECT_FALSE(terminal.lastKeyPasted());
}

TEST(Terminal, KittyTellsHeldModifiersTheShiftOfKeysAndTheKeypad) {
  PseudoTerminal pty;
  Terminal terminal(pty.slave(), pty.slave(), kPatientMs);
  pty.startAnswering(terminal, std::string(kKittyAnswer) + kAttributesAnswer);
  ASSERT_TRUE(terminal.kittyKeyboard());

  // Left Alt, then left Shift, each pressed alone: a wait ends on each.
  pty.type("\x1b[57443;3u");
  terminal.waitForInput(-1);
  EXPECT_EQ(terminal.shiftState(), shift::kAlt);
  pty.type("\x1b[57441;4u");
  terminal.waitForInput(-1);
  EXPECT_EQ(terminal.shiftState(), shift::kAlt | shift::kLeftShift);
  EXPECT_FALSE(terminal.keyPressed());
  // kitty's releases: each still carries the released key's own bit.
  pty.type("\x1b[57441;4:3u\x1b[57443;3:3u");
  terminal.waitForInput(-1);
  EXPECT_EQ(terminal.shiftState(), 0);

  // A shifted key's Shift stays in the state after it is read, until the
  // program waits again.
  pty.type("\x1b[97:65;2;65u");
  EXPECT_EQ(terminal.readKey(), 'A');
  EXPECT_NE(terminal.shiftState() & (shift::kLeftShift | shift::kRightShift), 0);
  terminal.waitForInput(0);
  EXPECT_EQ(terminal.shiftState(), 0);

  // A key press shows no modifiers held: a release lost to another window
  // no longer counts.
  pty.type("\x1b[57443;3u");
  terminal.waitForInput(-1);
  pty.type("\x1b[98;1;98u");
  EXPECT_EQ(terminal.readKey(), 'b');
  EXPECT_EQ(terminal.shiftState(), 0);

  pty.type("\x1b[57399u");
  EXPECT_EQ(terminal.readKey(), '0');
  EXPECT_TRUE(terminal.lastKeyFromKeypad());
  pty.type("\x1b[48;1;48u");
  EXPECT_EQ(terminal.readKey(), '0');
  EXPECT_FALSE(terminal.lastKeyFromKeypad());
}

TEST(Terminal, WaitForInputEndsOnATimeoutOrAKey) {
  PseudoTerminal pty;
  Terminal terminal(pty.slave(), pty.slave(), kImpatientMs);
  ASSERT_TRUE(terminal.start());
  terminal.waitForInput(20);
  EXPECT_FALSE(terminal.keyPressed());
  std::thread typist([&pty] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pty.type("x");
  });
  terminal.waitForInput(-1);
  typist.join();
  EXPECT_TRUE(terminal.keyPressed());
  EXPECT_EQ(terminal.readKey(), 'x');
}

TEST(Terminal, ShowsTheScreenOnlyWhenItChanged) {
  PseudoTerminal pty;
  Terminal terminal(pty.slave(), pty.slave(), kImpatientMs);
  ASSERT_TRUE(terminal.start());
  pty.output();
  terminal.screen().write("Soubor");
  terminal.present();
  const std::string frame = pty.output();
  EXPECT_TRUE(contains(frame, "\x1b[2J"));
  EXPECT_TRUE(contains(frame, "Soubor"));
  const std::uint64_t written = terminal.bytesWritten();
  terminal.present();
  terminal.waitForInput(0);
  EXPECT_EQ(terminal.bytesWritten(), written);
  EXPECT_EQ(pty.output(), "");
}

TEST(Terminal, SmallTerminalShowsANoticeUntilItIsLargeEnough) {
  PseudoTerminal pty;
  Terminal terminal(pty.slave(), pty.slave(), kImpatientMs);
  ASSERT_TRUE(terminal.start());
  terminal.screen().write("Soubor");
  terminal.present();
  pty.output();

  // The test's pty is not a controlling terminal, so the signal a resize
  // sends is raised by hand.
  pty.resize(60, 20);
  raise(SIGWINCH);
  terminal.waitForInput(10);
  const std::string notice = pty.output();
  EXPECT_TRUE(contains(notice, "Terminál je příliš malý: potřebuji 80x25, mám 60x20"));
  EXPECT_FALSE(contains(notice, "Soubor"));

  // Nothing of the screen reaches a terminal that cannot hold it.
  terminal.screen().write(" Blok");
  const std::uint64_t written = terminal.bytesWritten();
  terminal.present();
  EXPECT_EQ(terminal.bytesWritten(), written);

  pty.resize(100, 30);
  raise(SIGWINCH);
  terminal.waitForInput(10);
  const std::string redraw = pty.output();
  EXPECT_TRUE(contains(redraw, "\x1b[2J"));
  EXPECT_TRUE(contains(redraw, "Soubor Blok"));
}

TEST(Terminal, KeysThatComeWhileTheTerminalIsTooSmallAreDropped) {
  PseudoTerminal pty;
  Terminal terminal(pty.slave(), pty.slave(), kImpatientMs);
  ASSERT_TRUE(terminal.start());
  pty.resize(60, 20);
  raise(SIGWINCH);
  terminal.waitForInput(10);
  pty.type("x\x1b[A\x1b[200~pasted\x1b[201~");
  terminal.waitForInput(100);
  EXPECT_FALSE(terminal.keyPressed());

  pty.resize(80, 25);
  raise(SIGWINCH);
  terminal.waitForInput(10);
  EXPECT_FALSE(terminal.keyPressed());
  pty.type("y");
  EXPECT_EQ(terminal.readKey(), 'y');
  EXPECT_FALSE(terminal.keyPressed());
}

// How the program ends after start(), in a child process on its own pty.
enum class Ending {
  kExit,               // exit()
  kFatal,              // the signal's handler restores the terminal
  kAskedWhileWaiting,  // an end asked by signal, noticed by the next wait
  kAskedDuringWork,    // ... by keyPressed during long work
  kAskedThenStopped,   // ... not noticed before the terminal is stopped
};

struct EndingCase {
  const char* name;
  Ending ending;
  int signalNumber;
};

// A child process whose standard error the test reads. In the child, `pid`
// is 0 and the standard error goes to the pipe.
class Child {
 public:
  Child() {
    if (pipe(errorPipe_) != 0) return;
    pid = fork();
    if (pid == 0) dup2(errorPipe_[1], STDERR_FILENO);
    if (pid != 0) close(errorPipe_[1]);
    if (pid <= 0) close(errorPipe_[0]);
  }

  // The parent's part: waits for the child to end and returns its status;
  // `errors` receives what it wrote on its standard error.
  int wait(std::string& errors) {
    char buffer[256];
    for (ssize_t count; (count = read(errorPipe_[0], buffer, sizeof buffer)) > 0;) {
      errors.append(buffer, static_cast<std::size_t>(count));
    }
    close(errorPipe_[0]);
    int status = 0;
    return waitpid(pid, &status, 0) == pid ? status : -1;
  }

  pid_t pid = -1;

 private:
  int errorPipe_[2] = {-1, -1};
};

TEST(Terminal, TerminalIsRestoredHoweverTheProgramEnds) {
  const EndingCase cases[] = {
      {"exit", Ending::kExit, 0},
      {"SIGSEGV", Ending::kFatal, SIGSEGV},
      {"SIGABRT", Ending::kFatal, SIGABRT},
      {"SIGQUIT", Ending::kFatal, SIGQUIT},
      {"SIGTERM waiting", Ending::kAskedWhileWaiting, SIGTERM},
      {"SIGHUP waiting", Ending::kAskedWhileWaiting, SIGHUP},
      {"SIGINT waiting", Ending::kAskedWhileWaiting, SIGINT},
      {"SIGTERM working", Ending::kAskedDuringWork, SIGTERM},
      {"SIGTERM stopped", Ending::kAskedThenStopped, SIGTERM},
  };
  for (const EndingCase& c : cases) {
    PseudoTerminal pty;
    const termios before = pty.settings();
    // The answering thread starts after the fork: a child forked while
    // another thread holds the allocator's lock could never allocate.
    Child child;
    ASSERT_GE(child.pid, 0);
    if (child.pid == 0) {
      rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      // The default action, not a sanitizer's report, is what follows the
      // restore in the program.
      if (c.signalNumber != 0) signal(c.signalNumber, SIG_DFL);
      // Never destroyed: only the exit hook can restore at exit().
      auto* terminal = new Terminal(pty.slave(), pty.slave(), kPatientMs);
      if (!terminal->start()) _exit(3);
      // The handler runs before the terminal is restored.
      const int slave = pty.slave();
      terminal->setEndingHandler([slave] {
        termios now{};
        tcgetattr(slave, &now);
        return std::string((now.c_lflag & ECHO) ? "cooked" : "raw") + " farewell\n";
      });
      terminal->present();
      switch (c.ending) {
        case Ending::kExit:
          std::exit(0);
        case Ending::kFatal:
          raise(c.signalNumber);
          break;
        case Ending::kAskedWhileWaiting:
          raise(c.signalNumber);
          // The handler only takes note; the program goes on to its wait.
          terminal->waitForInput(-1);
          break;
        case Ending::kAskedDuringWork:
          raise(c.signalNumber);
          for (int i = 0; i < 1000000; ++i) terminal->keyPressed();
          break;
        case Ending::kAskedThenStopped:
          raise(c.signalNumber);
          terminal->stop();
          break;
      }
      _exit(4);
    }
    std::string seen;
    std::thread emulator = pty.answerQueries(std::string(kKittyAnswer) + kAttributesAnswer, &seen);
    emulator.join();
    std::string errors;
    const int status = child.wait(errors);
    if (c.ending == Ending::kExit) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signalNumber) << c.name << " " << status;
    }
    const bool asked = c.ending == Ending::kAskedWhileWaiting || c.ending == Ending::kAskedDuringWork;
    EXPECT_EQ(errors, asked ? "raw farewell\n" : "") << c.name;
    const std::string restore = pty.output();
    EXPECT_TRUE(contains(restore, "\x1b[<u\x1b[?2004l\x1b>\x1b[0m\x1b[?25h\x1b[?1049l")) << c.name;
    expectSameSettings(before, pty.settings());
  }
}

TEST(Terminal, AnEndComesEvenWhileTheTerminalTakesNothingMore) {
  PseudoTerminal pty;
  const termios before = pty.settings();
  Child child;
  ASSERT_GE(child.pid, 0);
  if (child.pid == 0) {
    signal(SIGTERM, SIG_DFL);
    auto* terminal = new Terminal(pty.slave(), pty.slave(), kPatientMs);
    terminal->setEndingHandler([] { return std::string("farewell\n"); });
    if (!terminal->start()) _exit(3);
    alarm(10);  // a program stuck in its output is the fault this test looks for
    // Whole screens, different each time, until the terminal stops reading.
    for (char ch = 'a';; ch = ch == 'a' ? 'b' : 'a') {
      terminal->screen().gotoXY(1, 1);
      terminal->screen().write(std::string(80 * 24, ch));
      terminal->present();
    }
  }
  std::string seen;
  std::thread emulator = pty.answerQueries(std::string(kKittyAnswer) + kAttributesAnswer, &seen);
  emulator.join();
  // The terminal reads nothing more; the program blocks in its output.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(child.pid, SIGTERM);
  std::string errors;
  const int status = child.wait(errors);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(errors, "farewell\n");
  expectSameSettings(before, pty.settings());
}

TEST(Terminal, ClosedTerminalEndsTheProgramInsteadOfWaiting) {
  PseudoTerminal pty;
  Child child;
  ASSERT_GE(child.pid, 0);
  if (child.pid == 0) {
    pty.closeMaster();  // the parent's close must be the last one
    Terminal terminal(pty.slave(), pty.slave(), kImpatientMs);
    // The program still gets its say, even while the terminal is asked
    // about its keyboard.
    terminal.setEndingHandler([] { return std::string("gone\n"); });
    if (!terminal.start()) _exit(3);
    alarm(10);  // a program stuck here is the fault this test looks for
    for (;;) terminal.readKey();
  }
  std::string seen;
  while (seen.find("\x1b[c") == std::string::npos) {
    const std::string more = pty.readSome(kPatientMs);
    ASSERT_FALSE(more.empty());
    seen += more;
  }
  pty.closeMaster();
  std::string errors;
  const int status = child.wait(errors);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP);
  EXPECT_EQ(errors, "gone\n");
}

}  // namespace
