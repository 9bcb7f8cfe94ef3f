// FakeConsole: a scripted keyboard and an in-memory screen for tests.
//
// A test queues keys (and changes of the held modifier keys) in the order a
// user would make them, runs the code under test, then reads the screen's
// cells. Modifier changes take effect when the program waits for input, the
// way a user's hand moves while the program sleeps. When the program wants
// a key and the script has none left, the fake throws ScriptExhausted, which
// the test catches to end a loop that would otherwise never return; that
// exception exists only in tests. A wait with a timeout on an empty script
// moves the attached FakeClock on by the timeout instead.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

#include "platform/console.h"
#include "platform/testing/fake_clock.h"

class FakeConsole : public Console {
 public:
  struct ScriptExhausted {};

  explicit FakeConsole(FakeClock* clock = nullptr) : clock_(clock) {}

  // Script.
  void key(std::uint8_t charCode, std::uint8_t shift = 0, bool keypad = false);
  void extended(std::uint8_t scanCode, std::uint8_t shift = 0, bool keypad = false);
  void text(std::string_view cp852Bytes);   // one key per byte, Shift inferred for capitals
  void paste(std::string_view cp852Bytes);  // one key per byte, marked as pasted
  void modifiers(std::uint8_t held);        // the modifier keys held from now on
  bool scriptEmpty() const { return script_.empty(); }

  // Console.
  Screen& screen() override { return screen_; }
  bool keyPressed() override;
  std::uint8_t readKey() override;
  std::uint8_t shiftState() override;
  bool lastKeyFromKeypad() override { return lastKeypad_; }
  bool lastKeyPasted() override { return lastPasted_; }
  void waitForInput(int timeoutMs) override;
  void present() override { ++presents_; }

  int waits() const { return waits_; }
  int presents() const { return presents_; }

 private:
  struct Event {
    bool isKey = true;
    std::uint8_t charCode = 0;
    std::uint8_t scanCode = 0;
    std::uint8_t shift = 0;
    bool keypad = false;
    bool pasted = false;
  };

  Screen screen_;
  FakeClock* clock_;
  std::deque<Event> script_;
  std::uint8_t held_ = 0;
  std::uint8_t lastKeyShift_ = 0;
  bool lastKeypad_ = false;
  bool lastPasted_ = false;
  int pendingScanCode_ = -1;
  static constexpr int kMaxIdleWaits = 100000;
  int idleWaits_ = 0;
  int waits_ = 0;
  int presents_ = 0;
};
