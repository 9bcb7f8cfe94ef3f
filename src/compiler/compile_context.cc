/*
 * Locates an error by column and innermost include file, and closes whatever a run holds open.
 */
#include "compiler/compile_context.h"

ErrorPlace CompileContext::errorPlace() const {
  ErrorPlace here{lines.currentEnd(), {}, lines.includeColumn};
  if (int slot = lines.deepestInclude(); slot > 0) here.includedFile = lines.includes[slot].name.view();
  return here;
}

void closeRunFiles(CompileContext& ctx) {
  closeWorkFiles(ctx);
  // Overwriting a slot destroys its reader and empties its name, which marks it free.
  for (IncludeSlot& slot : ctx.lines.includes) slot = IncludeSlot{};
}
