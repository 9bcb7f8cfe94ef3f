// Listing entries of pass 1: what each compiled statement adds to
// "tovak.lst" (listing.h).
//
// A statement's entry is its label, its text and, when it emitted bytes,
// its address and ListingCodes. The entries are recorded while the listing
// is open (the second run) and their lines counted in every run, so that
// references can name the line that holds their statement.
#pragma once

#include <cstdint>
#include <string_view>

struct EmitContext;

// One line as it stands.
void writeListingLine(EmitContext& ctx, std::string_view text);

// The statement's entry from the address its code starts at, the label shown
// in front of its text, the listing text and the ListingCodes, which are then
// cleared.
void writeStatementListing(EmitContext& ctx, std::uint16_t address, std::string_view label, std::string_view text);
