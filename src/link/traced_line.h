// TracedLine: a SerialLine that writes down every byte passing through it,
// for a user whose module misbehaves.
//
// It stands between the module link and the real line. Each byte the system
// sends or receives becomes one line of the trace: the milliseconds since the
// trace began (to the microsecond), "->" for a byte sent or "<-" for a byte
// received, then the byte in hexadecimal and in decimal:
//
//     1234.567 -> 02   2
//     1235.702 <- 02   2
//
// Taking and releasing the line, and bytes dropped by discardInput, appear
// as lines beginning with "#". The line, the time source and the file are
// the caller's and outlive it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/append_file.h"
#include "platform/serial_line.h"
#include "platform/tick_timer.h"

class TracedLine final : public SerialLine {
 public:
  // `heading` opens the trace (when it begins and for which program);
  // `device` names the device each time the line is taken.
  TracedLine(SerialLine& line, TimeSource& time, AppendFile& trace, std::string_view heading,
             std::function<std::string()> device);

  SerialOpen acquire() override;
  void release() override;
  bool held() const override { return line_.held(); }
  void writeByte(std::uint8_t value) override;
  std::optional<std::uint8_t> readByte() override;
  void discardInput() override;
  void waitForByte(std::int64_t limitNs) override { line_.waitForByte(limitNs); }

 private:
  void note(std::string_view text);
  void byteLine(const char* direction, std::uint8_t value);
  std::string stamp();

  SerialLine& line_;
  TimeSource& time_;
  AppendFile& trace_;
  std::function<std::string()> device_;
  std::int64_t startNs_;
};
