// The pass-1 work files, held in memory.
//
// The code file and the listing are written to the current directory when
// they are closed (emit_context.h); the code keeps its bytes in memory for
// the second pass, the listing its entries (listing.h), which become text
// when it is written. The reference file never goes to disk (it would be
// deleted at every close anyway). Every run of pass 1 empties them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "compiler/shared/listing.h"
#include "compiler/shared/reference_record.h"

// One file; `open` tells whether the current run writes it.
struct WorkFile {
  std::string bytes;
  bool open = false;
};

struct WorkFiles {
  static constexpr std::string_view kCodeName = "tvx_1.tmp";
  static constexpr std::string_view kListingName = "tovak.lst";
  static constexpr std::string_view kReferenceName = "tvr.tmp";
  // The second pass's files: the linked code and the patched listing.
  static constexpr std::string_view kLinkedName = "tvx_2.tmp";
  static constexpr std::string_view kPatchedListingName = "tovak.l_t";

  WorkFile code;  // the code bytes in the order emitted
  Listing listing;
  ReferenceFile references;  // one ReferenceRecord per unresolved operand
  // The linked code as the second pass wrote it to "tvx_2.tmp": the code
  // dump is made from it, never from the file, which another compile in the
  // same directory may have replaced meanwhile.
  std::string linked;
  // While set, closing a file drops it instead of writing it: the run is a
  // trial that may be thrown away and repeated.
  bool trial = false;
  // The number (from 1) that the next listing line will have; a reference
  // made while a statement is compiled names its text line by it.
  std::uint16_t nextListingLine = 1;

  // Room for the files of a source of `sourceLength` characters, so that
  // they seldom grow (and copy themselves) while pass 1 writes them.
  void reserveFor(std::size_t sourceLength);
  // Empties the files for a run of pass 1; the room stays reserved.
  void resetForRun(bool prePass);
};
