#include "compiler/compile_context.h"

#include "platform/cp852.h"
#include "platform/files.h"

namespace {

constexpr std::size_t kErrorLength = 70;

ShortStr cutError(std::string_view text) { return ShortStr(text.substr(0, kErrorLength)); }

}  // namespace

void WorkFiles::reserveFor(std::size_t sourceLength) {
  // A listing line shows a statement's text with its address and codes,
  // the prologue adds its own lines; a byte of code takes a few characters
  // of source.
  listing.bytes.reserve(3 * sourceLength + 2048);
  code.bytes.reserve(sourceLength / 2 + 256);
  references.reserveFor(sourceLength);
}

void WorkFiles::resetForRun(bool prePass) {
  code.bytes.clear();
  listing.bytes.clear();
  references.clear();
  linked.clear();
  code.open = listing.open = !prePass;
  references.open = true;
  nextListingLine = 1;
}

void reportError(CompileContext& ctx, std::string_view message) {
  if (!ctx.ok()) return;
  ShortStr text = cutError(message);
  // An empty message would read as success; the caller meant a failure.
  if (text.empty()) text = "?";
  const LineState& lines = ctx.lines;
  const std::uint16_t end = lines.currentEnd();
  ctx.errorColumn = end > 0 ? static_cast<std::uint16_t>(end - 1) : 0;
  // The editor can only show the buffer line that holds the outermost
  // INCLUDE, so the message names the file the error really is in.
  if (int slot = lines.deepestInclude(); slot > 0) {
    text = cutError((text + " (ve vlozenem souboru " + lines.includes[slot].name.view() + ")").view());
    ctx.errorColumn = lines.includeColumn;
  }
  ctx.CompileError = text;
  closeWorkFiles(ctx);
}

void stopByUser(CompileContext& ctx) {
  if (!ctx.ok()) return;
  ctx.CompileError = " ";
  closeWorkFiles(ctx);
}

bool closeWorkFile(CompileContext& ctx, WorkFile& file, std::string_view name) {
  if (!file.open) return true;
  file.open = false;
  if (ctx.work.trial) return true;
  if (ctx.files.writeWorkFile(name, file.bytes)) return true;
  reportError(ctx, (ShortStr("nelze zapsat soubor "_cp852) + name).view());
  return false;
}

void closeWorkFiles(CompileContext& ctx) {
  closeWorkFile(ctx, ctx.work.code, WorkFiles::kCodeName);
  closeWorkFile(ctx, ctx.work.listing, WorkFiles::kListingName);
  ctx.work.references.open = false;
  for (IncludeSlot& slot : ctx.lines.includes) slot = IncludeSlot{};
}
