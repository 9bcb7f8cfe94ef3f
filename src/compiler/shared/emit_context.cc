#include "compiler/shared/emit_context.h"

#include "platform/cp852.h"
#include "platform/files.h"

Status reportError(EmitContext& ctx, std::string_view message) {
  if (!ctx.ok()) return Status::failure();
  const Status failed = ctx.report(message, ctx.place.errorPlace());
  closeWorkFiles(ctx);
  return failed;
}

Status stopByUser(EmitContext& ctx) {
  if (!ctx.ok()) return Status::failure();
  const Status stopped = ctx.stop();
  closeWorkFiles(ctx);
  return stopped;
}

namespace {

bool writeWorkFile(EmitContext& ctx, std::string_view name, std::string_view bytes) {
  if (ctx.files.writeWorkFile(name, bytes)) return true;
  reportError(ctx, (ShortStr("nelze zapsat soubor "_cp852) + name).view());
  return false;
}

}  // namespace

bool closeWorkFile(EmitContext& ctx, WorkFile& file, std::string_view name) {
  if (!file.open) return true;
  file.open = false;
  return ctx.work.trial || writeWorkFile(ctx, name, file.bytes);
}

bool closeListing(EmitContext& ctx, std::span<const ListingPatch> patches) {
  Listing& listing = ctx.work.listing;
  if (!listing.open) return true;
  listing.open = false;
  return ctx.work.trial || writeWorkFile(ctx, WorkFiles::kListingName, listing.text(patches));
}

void closeWorkFiles(EmitContext& ctx) {
  closeWorkFile(ctx, ctx.work.code, WorkFiles::kCodeName);
  closeListing(ctx);
  ctx.work.references.open = false;
}
