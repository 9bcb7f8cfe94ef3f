/*
 * Draws through the progress functions, then presents the console only when the screen's version
 * differs from the one presented last, so an update that draws nothing sends nothing.
 */
#include "ui/shown_progress.h"

#include "ui/progress.h"
#include "ui/windows.h"

void ShownProgress::open(std::string_view title, std::string_view unit, std::uint16_t total, std::uint16_t shown) {
  parkCursor(ui_);
  openProgress(ui_, title, unit, total, shown);
  presentIfChanged();
}

void ShownProgress::update(std::uint16_t done) {
  updateProgress(ui_, done);
  presentIfChanged();
}

void ShownProgress::presentIfChanged() {
  const std::uint64_t version = ui_.screen().version();
  if (version == presentedVersion_) return;
  presentedVersion_ = version;
  ui_.console.present();
}
