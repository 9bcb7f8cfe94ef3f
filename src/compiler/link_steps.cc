#include "compiler/link_steps.h"

#include <utility>

#include "compiler/compile_context.h"
#include "compiler/linker/save_code.h"
#include "compiler/linker/second_pass.h"
#include "platform/cp852.h"

Status SecondPass(CompileContext& ctx, std::uint16_t editorLines) {
  const LinkInput input{ctx.work.code.bytes,
                        ctx.work.references,
                        ctx.code.blocks,
                        ctx.code.trace.count > 0,
                        !ctx.driver.FirstStatementIsData,
                        editorLines};
  LinkResult linked = linkCode(input, ctx, ctx.observer);
  if (linked.stop == LinkResult::Stop::Overlap) {
    if (!closeListing(ctx)) return Status::failure();
    return reportError(ctx, "překrytí bloku"_cp852);
  }
  // The values go into the listing only when the pass got through.
  if (!closeListing(ctx, linked.stop == LinkResult::Stop::None ? linked.listingPatches : std::vector<ListingPatch>{}))
    return Status::failure();
  ctx.code.blocks = linked.blocks;
  switch (linked.stop) {
    case LinkResult::Stop::Escape:
      // A stop that leaves the code file unwritten is no quiet one.
      if (!writeWorkFile(ctx, WorkFiles::kLinkedName, linked.code)) return Status::failure();
      return stopByUser(ctx);
    case LinkResult::Stop::Failed: {
      // The editor shows the statement that made the reference; the code
      // copied so far is left behind it, and a failure to write it would
      // hide the reason the compile failed.
      ctx.driver.EditorLine = linked.editorLine;
      const Status failed = reportErrorAt(ctx, linked.message, linked.errorColumn);
      if (linked.writesCopiedCode) (void)ctx.files.writeWorkFile(WorkFiles::kLinkedName, linked.code);
      return failed;
    }
    case LinkResult::Stop::None:
    case LinkResult::Stop::Overlap:
      break;
  }
  if (!writeWorkFile(ctx, WorkFiles::kLinkedName, linked.code)) return Status::failure();
  // One "tvx_1.tmp" left behind holds only a stale copy that nothing reads,
  // so a failure to remove it fails nothing.
  if (linked.summed) (void)ctx.files.remove(WorkFiles::kCodeName);
  ctx.work.linked = std::move(linked.code);
  return Status::success();
}

FileResult WriteSaveCode(CompileContext& ctx) {
  const SaveCodeSettings& settings = ctx.saveCode;
  if (settings.mode == 0) return {};
  return ctx.files.writeOwnFile(settings.fileName.view(), SaveCodeText(ctx.work.linked, settings.mode));
}
