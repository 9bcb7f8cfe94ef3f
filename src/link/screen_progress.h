// ScreenProgress: the progress box of the toolkit as a LinkObserver, shown on
// the terminal as it fills (the module link waits in the line, not for keys,
// so the screen would otherwise stand still until the operation ends).
#pragma once

#include "link/link_observer.h"
#include "ui/ui_context.h"

class ScreenProgress final : public LinkObserver {
 public:
  explicit ScreenProgress(UiContext& ui) : ui_(ui) {}

  // The cursor is parked first, out of the text.
  void openProgress(std::string_view title, std::string_view unit, std::uint16_t total, std::uint16_t shown) override;
  void updateProgress(std::uint16_t done) override;

 private:
  void presentIfChanged();

  UiContext& ui_;
  std::uint64_t presentedVersion_ = 0;
};
