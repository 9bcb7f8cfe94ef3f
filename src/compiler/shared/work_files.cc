#include "compiler/shared/work_files.h"

void WorkFiles::reserveFor(std::size_t sourceLength) {
  // A byte of code takes a few characters of source.
  listing.reserveFor(sourceLength);
  code.bytes.reserve(sourceLength / 2 + 256);
  references.reserveFor(sourceLength);
}

void WorkFiles::resetForRun(bool prePass) {
  code.bytes.clear();
  listing.clear();
  references.clear();
  linked.clear();
  code.open = listing.open = !prePass;
  references.open = true;
  nextListingLine = 1;
}
