/*
 * Turns byte counts into a bar or into plain lines and writes only when the cell count or the
 * quarter changes. beginProgress() sets both marks to -1, so its own report of 0 is printed.
 */
#include "app/headless_progress.h"

#include <algorithm>
#include <ostream>

#include "platform/cp852.h"

namespace {
constexpr int kBarCells = 40;
}  // namespace

void HeadlessProgress::beginProgress(std::string_view title, std::string_view /*unit*/, std::uint16_t total,
                                     std::uint16_t /*shown*/) {
  endLine();
  title_ = cp852::toUtf8(title);
  total_ = total;
  shownQuarter_ = -1;
  shownCells_ = -1;
  reportProgress(0);
}

void HeadlessProgress::reportProgress(std::uint16_t done) {
  // A total of 0 is counted as 1 of 1, which avoids a division by zero and shows a full bar.
  const std::uint32_t total = total_ == 0 ? 1 : total_;
  const std::uint32_t counted = total_ == 0 ? 1 : std::min<std::uint32_t>(done, total_);
  const std::string figures = std::to_string(total_ == 0 ? 0 : counted) + " of " + std::to_string(total_) + " bytes";
  if (bar_) {
    // 500 of 1000 bytes fill 500 * 40 / 1000 = 20 cells.
    const int cells = static_cast<int>(counted * kBarCells / total);
    if (cells == shownCells_) return;
    shownCells_ = cells;
    err_ << '\r' << title_ << " [" << std::string(static_cast<std::size_t>(cells), '#')
         << std::string(static_cast<std::size_t>(kBarCells - cells), '.') << "] " << figures << std::flush;
    barShown_ = true;
    return;
  }
  // Of 1000 bytes, 249 are still quarter 0 and 250 are quarter 1.
  const int quarter = static_cast<int>(counted * 4 / total);
  if (quarter == shownQuarter_) return;
  shownQuarter_ = quarter;
  err_ << title_ << ": " << figures << '\n' << std::flush;
}

void HeadlessProgress::endLine() {
  if (!barShown_) return;
  err_ << '\n' << std::flush;
  barShown_ = false;
}
