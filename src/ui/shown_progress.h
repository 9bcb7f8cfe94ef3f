// ShownProgress: the progress box kept on the terminal as it fills.
//
// Long work (a compile, a transfer to or from the module) reads no keys, so
// the terminal would show nothing new until it ends; the box is sent to the
// terminal whenever drawing it changed the screen. The toolkit must outlive
// it.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/ui_context.h"

class ShownProgress {
 public:
  explicit ShownProgress(UiContext& ui) : ui_(ui) {}

  // openProgress, with the cursor parked first, out of the text.
  void open(std::string_view title, std::string_view unit, std::uint16_t total, std::uint16_t shown);
  void update(std::uint16_t done);

 private:
  void presentIfChanged();

  UiContext& ui_;
  std::uint64_t presentedVersion_ = 0;
};
