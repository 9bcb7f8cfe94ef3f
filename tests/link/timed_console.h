// A console whose keys come at given moments of a FakeSerial's time line, so
// that a test of the module link's dialogs can press a key while the module
// is talking. A wait for a key lets the line's time run on to it; a wait with
// no key left throws ScriptExhausted.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/console.h"
#include "platform/testing/fake_serial.h"

class TimedConsole final : public Console {
 public:
  struct ScriptExhausted {};

  explicit TimedConsole(FakeSerial& serial) : serial_(serial) {}

  // A character key, or (code 0) the extended key `scanCode`, at `atNs`.
  void keyAt(std::int64_t atNs, std::uint8_t code, std::uint8_t scanCode = 0) {
    keys_.push_back({atNs, code, scanCode});
  }
  bool keysLeft() const { return !keys_.empty() || pendingScan_ >= 0; }

  Screen& screen() override { return screen_; }
  bool keyPressed() override {
    return pendingScan_ >= 0 || (!keys_.empty() && keys_.front().atNs <= serial_.monotonicNs());
  }
  std::uint8_t readKey() override {
    if (pendingScan_ >= 0) {
      const auto scanCode = static_cast<std::uint8_t>(pendingScan_);
      pendingScan_ = -1;
      return scanCode;
    }
    waitForInput(-1);
    const Key key = keys_.front();
    keys_.pop_front();
    if (key.code == 0) pendingScan_ = key.scanCode;
    return key.code;
  }
  std::uint8_t shiftState() override { return 0; }
  bool lastKeyFromKeypad() override { return false; }
  void waitForInput(int timeoutMs) override {
    if (keyPressed()) return;
    const std::int64_t now = serial_.monotonicNs();
    if (keys_.empty()) {
      if (timeoutMs < 0) throw ScriptExhausted{};
      serial_.advance(timeoutMs * std::int64_t{1'000'000});
      return;
    }
    std::int64_t until = keys_.front().atNs;
    if (timeoutMs >= 0 && now + timeoutMs * std::int64_t{1'000'000} < until) {
      until = now + timeoutMs * std::int64_t{1'000'000};
    }
    serial_.advance(until - now);
  }
  void present() override {}

 private:
  struct Key {
    std::int64_t atNs;
    std::uint8_t code, scanCode;
  };
  FakeSerial& serial_;
  Screen screen_;
  std::deque<Key> keys_;
  int pendingScan_ = -1;
};
