// The listing of a linked program: the values of the references written
// where pass 1 listed their placeholders.
#pragma once

#include <string>
#include <vector>

#include "compiler/linker/second_pass.h"

// Writes each patch's value into the code line of the statement that made
// the reference, as the second pass found them, in their order; true when
// any was written. A patch whose place does not read "0 0" is passed over.
bool patchListing(std::string& listing, const std::vector<ListingPatch>& patches);
