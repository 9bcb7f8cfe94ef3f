#include "compiler/listing_writer.h"

#include <algorithm>
#include <string>

#include "compiler/compile_context.h"
#include "linker/code_image.h"

namespace {

constexpr std::size_t kCodesPerLine = 65;

// Counts one listing line and gives the file to write it to, or nothing
// while the listing is closed (the pre-pass only counts). The caller
// appends the line's text and then endLine().
std::string* beginLine(CompileContext& ctx) {
  WorkFiles& work = ctx.work;
  ++work.nextListingLine;
  return work.listing.open ? &work.listing.bytes : nullptr;
}

void endLine(std::string& listing) { listing.append("\r\n"); }

}  // namespace

void writeListingLine(CompileContext& ctx, std::string_view text) {
  if (std::string* listing = beginLine(ctx)) {
    listing->append(text);
    endLine(*listing);
  }
}

// The pieces go straight into the listing: every statement passes here.
void writeStatementListing(CompileContext& ctx, std::string_view prefix, std::string_view text) {
  const std::size_t comma = prefix.find(',');
  const std::string_view address = prefix.substr(0, comma);
  std::string_view label;
  if (comma != std::string_view::npos) {
    label = prefix.substr(comma + 1);
    if (!label.empty() && label.back() == '\t') label.remove_suffix(1);
  }
  if (std::string* listing = beginLine(ctx)) {
    listing->append(label);
    *listing += '\t';
    listing->append(text);
    endLine(*listing);
  }
  ShortStr& codes = ctx.code.ListingCodes;
  std::string_view rest = codes.view();
  for (bool first = true; !rest.empty(); first = false) {
    if (std::string* listing = beginLine(ctx)) {
      if (first) {
        *listing += ' ';
        listing->append(address);
      }
      *listing += '\t';
      listing->append(rest.substr(0, kCodesPerLine));
      endLine(*listing);
    }
    rest.remove_prefix(std::min(rest.size(), kCodesPerLine));
  }
  codes.clear();
}
