/*
 * Adds plain lines and statements to the listing and moves nextListingLine on by the lines they
 * take, even while the listing is closed.
 */
#include "compiler/shared/listing_writer.h"

#include "compiler/shared/emit_context.h"

void writeListingLine(EmitContext& ctx, std::string_view text) {
  WorkFiles& work = ctx.work;
  ++work.nextListingLine;
  if (work.listing.open) work.listing.addLine(text);
}

void writeStatementListing(EmitContext& ctx, std::uint16_t address, std::string_view label, std::string_view text) {
  const std::string_view codes = ctx.code.ListingCodes.view();
  WorkFiles& work = ctx.work;
  // With 66 characters of codes this adds 3: the text line and two code lines.
  work.nextListingLine = static_cast<std::uint16_t>(work.nextListingLine + Listing::statementLines(codes.size()));
  if (work.listing.open) work.listing.addStatement(address, label, text, codes);
  // The view in codes looks into ListingCodes, so clearing has to come last.
  ctx.code.ListingCodes.clear();
}
