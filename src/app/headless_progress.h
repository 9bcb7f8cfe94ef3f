// HeadlessProgress: the progress of a download or a data reception on the
// standard error of a headless run.
//
// On a terminal a bar is drawn in place on one line ("\r") and the line is
// ended when the transfer is; otherwise a few plain lines go out: at the
// start, at every quarter and at the end, so that a log stays short. The
// titles are the progress box's own, in UTF-8.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "link/link_observer.h"

class HeadlessProgress : public LinkObserver {
 public:
  HeadlessProgress(std::ostream& err, bool bar) : err_(err), bar_(bar) {}
  ~HeadlessProgress() override { endLine(); }

  void beginProgress(std::string_view title, std::string_view unit, std::uint16_t total, std::uint16_t shown) override;
  void reportProgress(std::uint16_t done) override;
  // Ends a bar's line, so that a message can follow on a line of its own.
  void endLine();

 private:
  std::ostream& err_;
  bool bar_;
  bool barShown_ = false;
  std::string title_;
  std::uint16_t total_ = 0;
  int shownQuarter_ = -1;
  int shownCells_ = -1;
};
