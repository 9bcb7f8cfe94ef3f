// A status line over values that a test owns: the tab width and the cursor
// line it sets, and the flag that an error message was shown.
#pragma once

#include <cstdint>

#include "ui/status_line.h"

class StatusValues final : public StatusLine {
 public:
  StatusValues(const std::uint8_t& tabWidth, const std::uint16_t& cursorLine, bool& messageShown)
      : tabWidth_(tabWidth), cursorLine_(cursorLine), messageShown_(messageShown) {}

  std::uint8_t tabWidth() const override { return tabWidth_; }
  std::uint16_t cursorLine() const override { return cursorLine_; }
  void messageShown() override { messageShown_ = true; }

 private:
  const std::uint8_t& tabWidth_;
  const std::uint16_t& cursorLine_;
  bool& messageShown_;
};
