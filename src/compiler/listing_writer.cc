#include "compiler/listing_writer.h"

#include <string>

#include "compiler/compile_context.h"
#include "linker/code_image.h"

namespace {

constexpr std::size_t kCodesPerLine = 65;

}  // namespace

void writeListingLine(CompileContext& ctx, std::string_view text) {
  WorkFiles& work = ctx.work;
  ++work.nextListingLine;
  if (!work.listing.open) return;
  work.listing.bytes.append(text);
  work.listing.bytes.append("\r\n");
}

void writeStatementListing(CompileContext& ctx, std::string_view prefix, std::string_view text) {
  const std::size_t comma = prefix.find(',');
  const std::string_view address = prefix.substr(0, comma);
  std::string_view label;
  if (comma != std::string_view::npos) {
    label = prefix.substr(comma + 1);
    if (!label.empty() && label.back() == '\t') label.remove_suffix(1);
  }
  std::string line(label);
  line += '\t';
  line += text;
  writeListingLine(ctx, line);
  ShortStr& codes = ctx.code.ListingCodes;
  if (!codes.empty()) {
    std::string_view rest = codes.view();
    std::string first = " ";
    first += address;
    first += '\t';
    first += rest.substr(0, kCodesPerLine);
    writeListingLine(ctx, first);
    rest.remove_prefix(std::min(rest.size(), kCodesPerLine));
    while (!rest.empty()) {
      std::string more = "\t";
      more += rest.substr(0, kCodesPerLine);
      writeListingLine(ctx, more);
      rest.remove_prefix(std::min(rest.size(), kCodesPerLine));
    }
  }
  codes.clear();
}
