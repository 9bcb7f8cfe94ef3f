/*
 * Ties the compile's first error, or the user's stop, to the closing of the work files. Closing
 * writes files, and a failed write reports an error, which closes files again. The recorded error
 * and the cleared open flags end that circle.
 */
#include "compiler/shared/emit_context.h"

#include "platform/cp852.h"
#include "platform/files.h"

Status reportError(EmitContext& ctx, std::string_view message) {
  if (!ctx.ok()) return Status::failure();
  // Recorded before the files are closed, so a write that fails during the closing finds an error
  // set and cannot replace it.
  const Status failed = ctx.report(message, ctx.place.errorPlace());
  closeWorkFiles(ctx);
  return failed;
}

Status reportErrorAt(EmitContext& ctx, std::string_view message, std::uint16_t column) {
  if (!ctx.ok()) return Status::failure();
  const Status failed = reportError(ctx, message);
  // Set last, because the report has just stored its own column.
  ctx.errorColumn = column;
  return failed;
}

Status stopByUser(EmitContext& ctx) {
  if (!ctx.ok()) return Status::failure();
  const Status stopped = ctx.stop();
  closeWorkFiles(ctx);
  return stopped;
}

Status writeWorkFile(EmitContext& ctx, std::string_view name, std::string_view bytes) {
  if (ctx.files.writeWorkFile(name, bytes)) return Status::success();
  return reportError(ctx, (ShortStr("nelze zapsat soubor "_cp852) + name).view());
}

Status closeWorkFile(EmitContext& ctx, WorkFile& file, std::string_view name) {
  if (!file.open || ctx.work.trial) {
    file.open = false;
    return Status::success();
  }
  // Cleared before the write: a failure here closes the work files again and must not retry this
  // one.
  file.open = false;
  return writeWorkFile(ctx, name, file.bytes);
}

Status closeListing(EmitContext& ctx, std::span<const ListingPatch> patches) {
  Listing& listing = ctx.work.listing;
  if (!listing.open || ctx.work.trial) {
    listing.open = false;
    return Status::success();
  }
  listing.open = false;
  return writeWorkFile(ctx, WorkFiles::kListingName, listing.text(patches));
}

void closeWorkFiles(EmitContext& ctx) {
  // The listing is written even when the code file could not be: the
  // context keeps the failure, and the listing shows how far the run got.
  (void)closeWorkFile(ctx, ctx.work.code, WorkFiles::kCodeName);
  (void)closeListing(ctx);
  ctx.work.references.open = false;
}
