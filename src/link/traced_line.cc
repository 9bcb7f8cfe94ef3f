/*
 * Passes each call on to the wrapped line and appends what happened to the trace file. `byteLine`
 * and `note` write the entries, both beginning with the time from `stamp`. Bytes are traced after
 * the line has handled them, so a stamp marks the end of the operation.
 */
#include "link/traced_line.h"

#include <cstdio>
#include <utility>

TracedLine::TracedLine(SerialLine& line, TimeSource& time, AppendFile& trace, std::string_view heading,
                       std::function<std::string()> device)
    : line_(line), time_(time), trace_(trace), device_(std::move(device)), startNs_(time.monotonicNs()) {
  trace_.append("# " + std::string(heading) + "\n");
}

std::string TracedLine::stamp() {
  // 1234567890 ns after the start is 1234567 us, printed as 1234.567.
  const std::int64_t us = (time_.monotonicNs() - startNs_) / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%8lld.%03lld", static_cast<long long>(us / 1000),
                static_cast<long long>(us % 1000));
  return text;
}

void TracedLine::note(std::string_view text) { trace_.append(stamp() + " # " + std::string(text) + "\n"); }

void TracedLine::byteLine(const char* direction, std::uint8_t value) {
  char text[16];
  std::snprintf(text, sizeof text, " %s %02X %3u\n", direction, value, value);
  trace_.append(stamp() + text);
}

SerialOpen TracedLine::acquire() {
  // Exchanges open a line that is already held; only a call that really tries to take it is
  // traced.
  if (line_.held()) return {};
  SerialOpen opened = line_.acquire();
  const std::string device = device_ ? device_() : std::string("the line");
  note(opened ? "opened " + device : "cannot open " + opened.error);
  return opened;
}

void TracedLine::release() {
  if (!line_.held()) return;
  line_.release();
  note("released");
}

void TracedLine::writeByte(std::uint8_t value) {
  line_.writeByte(value);
  if (line_.held()) byteLine("->", value);
}

std::optional<std::uint8_t> TracedLine::readByte() {
  std::optional<std::uint8_t> value = line_.readByte();
  if (value) byteLine("<-", *value);
  return value;
}

void TracedLine::discardInput() {
  // What is dropped is traced as received, then marked as dropped.
  std::size_t dropped = 0;
  // The loop tests whether a byte came, not its value, so a received 0 does not end it.
  while (std::optional<std::uint8_t> value = line_.readByte()) {
    byteLine("<-", *value);
    ++dropped;
  }
  line_.discardInput();
  if (dropped > 0) note(std::to_string(dropped) + " received bytes dropped");
}
