// Listing lines of pass 1: what each compiled statement adds to "tovak.lst".
//
// A statement's entry is a text line (its label, a TAB, its text) and, when
// it emitted bytes, a code line (a blank, the address, a TAB and the
// ListingCodes, continued on TAB-led lines every 65 characters). The lines go
// to the in-memory listing work file while it is open (the second run) and
// are counted in every run, so that references can name the line that holds
// their statement.
#pragma once

#include <cstdint>
#include <string_view>

struct EmitContext;

// One line as it stands, followed by CR LF.
void writeListingLine(EmitContext& ctx, std::string_view text);

// The statement's entry from the address its code starts at, the label shown
// in front of its text, the listing text and the ListingCodes, which are then
// cleared.
void writeStatementListing(EmitContext& ctx, std::uint16_t address, std::string_view label, std::string_view text);
