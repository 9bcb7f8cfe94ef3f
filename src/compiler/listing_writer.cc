#include "compiler/listing_writer.h"

#include <algorithm>
#include <string>

#include "compiler/compile_context.h"
#include "linker/code_image.h"

namespace {

constexpr std::size_t kCodesPerLine = 65;
constexpr std::string_view kLineEnd = "\r\n";

// Makes room for `size` more characters at the end of the listing and gives
// the first of them; the caller fills them all.
char* extend(std::string& listing, std::size_t size) {
  const std::size_t at = listing.size();
  listing.resize(at + size);
  return listing.data() + at;
}

char* put(char* out, std::string_view text) { return std::copy(text.begin(), text.end(), out); }

}  // namespace

void writeListingLine(CompileContext& ctx, std::string_view text) {
  WorkFiles& work = ctx.work;
  ++work.nextListingLine;
  if (!work.listing.open) return;
  put(put(extend(work.listing.bytes, text.size() + kLineEnd.size()), text), kLineEnd);
}

// Every statement passes here: the entry's size is worked out first and its
// pieces go straight into the listing.
void writeStatementListing(CompileContext& ctx, std::string_view prefix, std::string_view text) {
  const std::size_t comma = prefix.find(',');
  const std::string_view address = prefix.substr(0, comma);
  std::string_view label;
  if (comma != std::string_view::npos) {
    label = prefix.substr(comma + 1);
    if (!label.empty() && label.back() == '\t') label.remove_suffix(1);
  }
  const std::string_view codes = ctx.code.ListingCodes.view();
  const std::size_t codeLines = (codes.size() + kCodesPerLine - 1) / kCodesPerLine;
  WorkFiles& work = ctx.work;
  work.nextListingLine = static_cast<std::uint16_t>(work.nextListingLine + 1 + codeLines);
  if (work.listing.open) {
    // The text line; then the code lines, each a TAB, up to 65 codes and the
    // line end, the first with a blank and the address in front.
    const std::size_t size = label.size() + 1 + text.size() + kLineEnd.size() +
                             (codeLines == 0 ? 0 : 1 + address.size()) + codes.size() +
                             codeLines * (1 + kLineEnd.size());
    char* out = extend(work.listing.bytes, size);
    out = put(out, label);
    *out++ = '\t';
    out = put(put(out, text), kLineEnd);
    for (std::size_t from = 0; from < codes.size(); from += kCodesPerLine) {
      if (from == 0) {
        *out++ = ' ';
        out = put(out, address);
      }
      *out++ = '\t';
      out = put(put(out, codes.substr(from, kCodesPerLine)), kLineEnd);
    }
  }
  ctx.code.ListingCodes.clear();
}
