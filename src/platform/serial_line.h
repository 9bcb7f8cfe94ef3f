// SerialLine: one serial line to the module, as the module link sees it.
//
// The link takes the line for itself with `acquire` at the start of every
// exchange and lets it go with `release` when the operation that needed it
// ends, so that other programs can use the device in between. While the line
// is not held, bytes written are lost and nothing is received, as with a
// cable that leads nowhere: waits still take their time. No call blocks
// except `waitForByte`, which sleeps.
//
// The real line is SerialPort; tests use FakeSerial from platform/testing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What taking the line found.
struct [[nodiscard]] SerialOpen {
  bool ok = true;
  std::string error;  // the device and the reason, for the user (UTF-8)
  explicit operator bool() const { return ok; }
};

class SerialLine {
 public:
  virtual ~SerialLine() = default;

  // Takes the line for this program alone and sets it up; does nothing when
  // it is held already.
  virtual SerialOpen acquire() = 0;
  // Lets other programs have the line. Idempotent.
  virtual void release() = 0;
  virtual bool held() const = 0;

  // Puts one byte on the line without waiting for it to go out.
  virtual void writeByte(std::uint8_t value) = 0;
  // The oldest byte received and not yet taken, if there is one.
  virtual std::optional<std::uint8_t> readByte() = 0;
  // Drops every byte received and not yet taken.
  virtual void discardInput() = 0;
  // Sleeps until a byte can be taken or `limitNs` nanoseconds have passed;
  // returns at once when a byte is waiting. May return early.
  virtual void waitForByte(std::int64_t limitNs) = 0;
};
