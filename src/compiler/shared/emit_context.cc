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

bool closeWorkFile(EmitContext& ctx, WorkFile& file, std::string_view name) {
  if (!file.open) return true;
  file.open = false;
  if (ctx.work.trial) return true;
  if (ctx.files.writeWorkFile(name, file.bytes)) return true;
  reportError(ctx, (ShortStr("nelze zapsat soubor "_cp852) + name).view());
  return false;
}

void closeWorkFiles(EmitContext& ctx) {
  closeWorkFile(ctx, ctx.work.code, WorkFiles::kCodeName);
  closeWorkFile(ctx, ctx.work.listing, WorkFiles::kListingName);
  ctx.work.references.open = false;
}
