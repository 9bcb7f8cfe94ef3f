// SerialPort: the SerialLine on a serial device of the system.
//
// Acquiring opens the device without waiting (O_NONBLOCK|O_NOCTTY), takes it
// exclusively (an flock, which another instance of the program finds, and
// TIOCEXCL, which keeps other programs from opening it), and sets it raw:
// 9600 baud, 8 data bits, no parity, 2 stop bits, no hardware or software
// flow control, modem lines ignored and left as they are on close. Where the
// driver supports it, it is asked for low latency: the default latency timer
// of common USB adapters is longer than the module link's wait for an echo.
// Releasing closes the device, so it is held only while an exchange runs.
//
// A device that hangs up or fails while held (an adapter pulled out, the
// other side of a pseudo-terminal gone) then receives nothing, and waits
// sleep their time out; the next acquire after a release opens it afresh.
//
// Error texts are UTF-8, name the device and say why it cannot be used.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/serial_line.h"

// The device that stands for COM1 or COM2: the path the settings name for it
// (com1Device, com2Device; empty for none), or else /dev/ttyS0 for COM1 and
// /dev/ttyS1 for COM2.
std::string comPortDevice(std::uint8_t comPort, const std::string& com1Device, const std::string& com2Device);

class SerialPort final : public SerialLine {
 public:
  explicit SerialPort(std::string device = {}) : device_(std::move(device)) {}
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;
  ~SerialPort() override { release(); }

  // Another device from now on; a held line is released first.
  void setDevice(std::string device);
  const std::string& device() const { return device_; }

  SerialOpen acquire() override;
  void release() override;
  bool held() const override { return fd_ >= 0; }

  void writeByte(std::uint8_t value) override;
  std::optional<std::uint8_t> readByte() override;
  void discardInput() override;
  void waitForByte(std::int64_t limitNs) override;

 private:
  // Reads what the device has into the buffer; false when nothing came.
  bool fill();
  void sleepNs(std::int64_t ns);

  std::string device_;
  int fd_ = -1;
  bool failed_ = false;  // hung up or broken while held
  std::array<std::uint8_t, 256> buffer_{};
  std::size_t next_ = 0, end_ = 0;
};
