#include "compiler/link_steps.h"

#include <utility>

#include "compiler/compile_context.h"
#include "compiler/linker/save_code.h"
#include "compiler/linker/second_pass.h"
#include "platform/cp852.h"

namespace {

void writeFile(CompileContext& ctx, std::string_view name, std::string_view bytes) {
  if (!ctx.files.writeWorkFile(name, bytes)) reportError(ctx, (ShortStr("nelze zapsat soubor "_cp852) + name).view());
}

}  // namespace

void SecondPass(CompileContext& ctx, std::uint16_t editorLines) {
  const LinkInput input{ctx.work.code.bytes,
                        ctx.work.references,
                        ctx.code.blocks,
                        ctx.code.trace.count > 0,
                        !ctx.driver.FirstStatementIsData,
                        editorLines};
  LinkResult linked = linkCode(input, ctx, ctx.observer);
  if (linked.stop == LinkResult::Stop::Overlap) {
    if (closeListing(ctx)) reportError(ctx, "překrytí bloku"_cp852);
    return;
  }
  // The values go into the listing only when the pass got through.
  if (!closeListing(ctx, linked.stop == LinkResult::Stop::None ? linked.listingPatches : std::vector<ListingPatch>{}))
    return;
  ctx.code.blocks = linked.blocks;
  switch (linked.stop) {
    case LinkResult::Stop::Escape:
      // A stop that leaves the code file unwritten is no quiet one.
      writeFile(ctx, WorkFiles::kLinkedName, linked.code);
      stopByUser(ctx);
      return;
    case LinkResult::Stop::Failed:
      // The editor shows the statement that made the reference; the code
      // copied so far is left behind it, and a failure to write it would
      // hide the reason the compile failed.
      ctx.driver.EditorLine = linked.editorLine;
      reportError(ctx, linked.message);
      ctx.errorColumn = linked.errorColumn;
      if (linked.writesCopiedCode) (void)ctx.files.writeWorkFile(WorkFiles::kLinkedName, linked.code);
      return;
    case LinkResult::Stop::None:
    case LinkResult::Stop::Overlap:
      break;
  }
  writeFile(ctx, WorkFiles::kLinkedName, linked.code);
  if (!ctx.ok()) return;
  // One "tvx_1.tmp" left behind holds only a stale copy that nothing reads,
  // so a failure to remove it fails nothing.
  if (linked.summed) (void)ctx.files.remove(WorkFiles::kCodeName);
  ctx.work.linked = std::move(linked.code);
}

FileResult WriteSaveCode(CompileContext& ctx) {
  const SaveCodeSettings& settings = ctx.saveCode;
  if (settings.mode == 0) return {};
  return ctx.files.writeOwnFile(settings.fileName.view(), SaveCodeText(ctx.work.linked, settings.mode));
}
