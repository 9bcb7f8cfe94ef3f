// ScreenProgress: the toolkit's progress box as the module link's observer.
#pragma once

#include "link/link_observer.h"
#include "ui/shown_progress.h"

class ScreenProgress final : public LinkObserver {
 public:
  explicit ScreenProgress(UiContext& ui) : progress_(ui) {}

  void beginProgress(std::string_view title, std::string_view unit, std::uint16_t total, std::uint16_t shown) override {
    progress_.open(title, unit, total, shown);
  }
  void reportProgress(std::uint16_t done) override { progress_.update(done); }

 private:
  ShownProgress progress_;
};
