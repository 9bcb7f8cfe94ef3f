/*
 * Plays a queue of scripted events back through the console interface. A key stays at the front
 * until readKey takes it; modifier events are taken by waitForInput, which readKey itself calls
 * while no key is ready. A key with character code 0 takes two reads, the zero first and then its
 * scan code.
 */
#include "platform/testing/fake_console.h"

void FakeConsole::key(std::uint8_t charCode, std::uint8_t shift, bool keypad) {
  script_.push_back({true, charCode, 0, shift, keypad});
}

void FakeConsole::extended(std::uint8_t scanCode, std::uint8_t shift, bool keypad) {
  script_.push_back({true, 0, scanCode, shift, keypad});
}

void FakeConsole::text(std::string_view cp852Bytes) {
  for (char ch : cp852Bytes) {
    auto byte = static_cast<std::uint8_t>(ch);
    key(byte, byte >= 'A' && byte <= 'Z' ? shift::kRightShift : 0);
  }
}

void FakeConsole::paste(std::string_view cp852Bytes) {
  for (char ch : cp852Bytes) script_.push_back({true, static_cast<std::uint8_t>(ch), 0, 0, false, true});
}

void FakeConsole::modifiers(std::uint8_t held) { script_.push_back({false, 0, 0, held, false, false}); }

bool FakeConsole::keyPressed() { return pendingScanCode_ >= 0 || (!script_.empty() && script_.front().isKey); }

std::uint8_t FakeConsole::readKey() {
  if (pendingScanCode_ >= 0) {
    auto code = static_cast<std::uint8_t>(pendingScanCode_);
    pendingScanCode_ = -1;
    return code;
  }
  while (!keyPressed()) waitForInput(-1);
  Event event = script_.front();
  script_.pop_front();
  lastKeyShift_ = event.shift;
  lastKeypad_ = event.keypad;
  lastPasted_ = event.pasted;
  if (event.charCode == 0) pendingScanCode_ = event.scanCode;
  return event.charCode;
}

std::uint8_t FakeConsole::shiftState() {
  // A key at the front shows its shift before it is read. Between the zero and the scan code of an
  // extended key, that key's own shift counts, not the next one's.
  if (!script_.empty() && script_.front().isKey && pendingScanCode_ < 0) return held_ | script_.front().shift;
  return held_ | lastKeyShift_;
}

void FakeConsole::waitForInput(int timeoutMs) {
  ++waits_;
  ++presents_;
  lastKeyShift_ = 0;
  if (!script_.empty() && !script_.front().isKey) {
    held_ = script_.front().shift;
    script_.pop_front();
    idleWaits_ = 0;
    return;
  }
  // A key is ready, so the wait ends at once and the clock stays.
  if (!script_.empty()) {
    idleWaits_ = 0;
    return;
  }
  // A program that keeps polling an empty script would never end the test.
  if (timeoutMs < 0 || clock_ == nullptr || ++idleWaits_ > kMaxIdleWaits) throw ScriptExhausted{};
  clock_->advanceMs(timeoutMs);
}
