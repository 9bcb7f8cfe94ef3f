// The second pass: links the code of pass 1.
//
// It is handed what pass 1 left (the code bytes, the reference records, the
// block table) and fills every placeholder with the value of its operand now
// that all names are known, computes each block's 16-bit sum, appends the
// checksum trailer to block 1 when the start-up prologue was compiled,
// resolves the pseudo-names LENBLOCK, ORG and SUMBLOCK, and says where the
// listing shows each patched value. It writes nothing: the result tells the
// compile driver what to write (link_steps.h). The observer shows the
// progress and may stop the pass with Esc.
//
// An operand that still has no value stops the pass with its text and
// "  neznámé jméno", and the editor line and column of the statement that
// made the reference.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/shared/code_image.h"
#include "compiler/shared/listing.h"
#include "compiler/shared/reference_record.h"
#include "platform/short_str.h"

class CompileObserver;
struct ExpressionContext;

struct LinkInput {
  std::string_view code;  // the pass-1 code file
  const ReferenceFile& references;
  const BlockTable& blocks;  // as pass 1 left them
  // The program has stepping marks: the prologue's jump at address 6 then
  // leads to 54 instead of 121.
  bool traced = false;
  // The start-up prologue was compiled: block 1 gets the checksum trailer.
  bool prologue = true;
  std::uint16_t editorLines = 1;  // the buffer's line count, for the progress
};

struct [[nodiscard]] LinkResult {
  enum class Stop {
    None,     // linked: `code` is the final code
    Overlap,  // block 1's trailer would overlap a later block; nothing done
    Escape,   // the user stopped the pass; `code` holds what was copied
    Failed,   // `message` for the statement at `editorLine`, `errorColumn`
  };
  Stop stop = Stop::None;
  std::string code;
  // The final ends (block 1 with its trailer) and sums; as pass 1 left them
  // on an overlap.
  BlockTable blocks;
  // The values the listing shows, in the order of the records; for a
  // program that was linked.
  std::vector<ListingPatch> listingPatches;
  // With SUMBLOCK the code went through a fresh "tvx_1.tmp" that then took
  // the name "tvx_2.tmp": the old one is to go.
  bool summed = false;

  ShortStr message;
  std::uint16_t editorLine = 0;
  std::uint16_t errorColumn = 0;
  // Whether the code copied so far is still written behind the error.
  bool writesCopiedCode = false;
};

// Links `input`; operands are evaluated against the names of `names`.
LinkResult linkCode(const LinkInput& input, ExpressionContext& names, CompileObserver& observer);
