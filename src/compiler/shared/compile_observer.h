// CompileObserver: how the compile shows its progress and learns of the Esc
// key.
//
// The editor implements it with the progress box and the keyboard; the
// command line shows nothing and never sees Esc. The observer is borrowed
// by the compile and must outlive it.
#pragma once

#include <cstdint>
#include <string_view>

class CompileObserver {
 public:
  virtual ~CompileObserver() = default;
  virtual void beginProgress(std::string_view /*title*/, std::string_view /*unit*/, std::uint16_t /*total*/,
                             std::uint16_t /*shown*/) {}
  virtual void reportProgress(std::uint16_t /*value*/) {}
  // Reads every waiting key; true when one of them was Esc.
  virtual bool escapePressed() { return false; }
};
