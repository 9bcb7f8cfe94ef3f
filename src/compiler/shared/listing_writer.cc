#include "compiler/shared/listing_writer.h"

#include <algorithm>
#include <string>

#include "compiler/shared/emit_context.h"
#include "platform/text.h"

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

char* putLineEnd(char* out) {
  *out++ = kLineEnd[0];
  *out++ = kLineEnd[1];
  return out;
}

}  // namespace

void writeListingLine(EmitContext& ctx, std::string_view text) {
  WorkFiles& work = ctx.work;
  ++work.nextListingLine;
  if (!work.listing.open) return;
  putLineEnd(put(extend(work.listing.bytes, text.size() + kLineEnd.size()), text));
}

// Every statement passes here: the entry's size is worked out first and its
// pieces go straight into the listing.
void writeStatementListing(EmitContext& ctx, std::uint16_t address, std::string_view label, std::string_view text) {
  const std::string_view codes = ctx.code.ListingCodes.view();
  const std::size_t codeLines = (codes.size() + kCodesPerLine - 1) / kCodesPerLine;
  WorkFiles& work = ctx.work;
  work.nextListingLine = static_cast<std::uint16_t>(work.nextListingLine + 1 + codeLines);
  if (work.listing.open) {
    // The text line; then the code lines, each a TAB, up to 65 codes and the
    // line end, the first with a blank and the address in front.
    const std::size_t size = label.size() + 1 + text.size() + kLineEnd.size() +
                             (codeLines == 0 ? 0 : 1 + wordLength(address)) + codes.size() +
                             codeLines * (1 + kLineEnd.size());
    char* out = extend(work.listing.bytes, size);
    out = put(out, label);
    *out++ = '\t';
    out = putLineEnd(put(out, text));
    for (std::size_t from = 0; from < codes.size(); from += kCodesPerLine) {
      if (from == 0) {
        *out++ = ' ';
        out = writeWord(out, address);
      }
      *out++ = '\t';
      out = putLineEnd(put(out, codes.substr(from, kCodesPerLine)));
    }
  }
  ctx.code.ListingCodes.clear();
}
