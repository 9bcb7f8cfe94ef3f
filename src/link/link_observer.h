// LinkObserver: how an operation on the module shows its progress.
//
// The download and the data reception report through it: the editor draws
// the progress box (ScreenProgress), the command line writes to its standard
// error. The operation calls beginProgress when a transfer of `total` units
// begins and reportProgress with the units done after each chunk the module
// took or sent; moduleAnswered tells that the module answered the command
// that opens a block, so that a caller waiting for a module to appear knows
// the wait is over.
#pragma once

#include <cstdint>
#include <string_view>

class LinkObserver {
 public:
  virtual ~LinkObserver() = default;
  // `title` and `unit` are CP852.
  virtual void beginProgress(std::string_view /*title*/, std::string_view /*unit*/, std::uint16_t /*total*/,
                             std::uint16_t /*shown*/) {}
  virtual void reportProgress(std::uint16_t /*done*/) {}
  virtual void moduleAnswered() {}
};
