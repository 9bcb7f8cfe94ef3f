// StatusLine: what the toolkit learns from the text being edited and tells
// it. Texts are written with the text's tab width, the status-line hints show
// its cursor line, and an error message on the status line is reported back,
// so that the hints do not write over it before the next key.
#pragma once

#include <cstdint>

class StatusLine {
 public:
  // The width TABs are expanded to; a zero counts as one.
  virtual std::uint8_t tabWidth() const = 0;
  // The 0-based line the cursor stands in.
  virtual std::uint16_t cursorLine() const = 0;
  // An error message now stands on the status line until the next key.
  virtual void messageShown() = 0;

 protected:
  ~StatusLine() = default;
};
