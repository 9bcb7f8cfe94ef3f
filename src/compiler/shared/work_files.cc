#include "compiler/shared/work_files.h"

void WorkFiles::reserveFor(std::size_t sourceLength) {
  // A listing line shows a statement's text with its address and codes,
  // the prologue adds its own lines; a byte of code takes a few characters
  // of source.
  listing.bytes.reserve(3 * sourceLength + 2048);
  code.bytes.reserve(sourceLength / 2 + 256);
  references.reserveFor(sourceLength);
}

void WorkFiles::resetForRun(bool prePass) {
  code.bytes.clear();
  listing.bytes.clear();
  references.clear();
  linked.clear();
  code.open = listing.open = !prePass;
  references.open = true;
  nextListingLine = 1;
}
