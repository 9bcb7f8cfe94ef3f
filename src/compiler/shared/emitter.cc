/*
 * Feeds code bytes to the code image and turns its error texts into reported errors. A byte goes
 * to the open deferral if there is one; otherwise a due trace mark is stored first and then the
 * byte. Forward references add a record that must carry the address of their two zero bytes, so
 * marks and held-back bytes have to be settled before the record is written.
 */
#include "compiler/shared/emitter.h"

#include "platform/cp852.h"
#include "platform/text.h"

namespace {

// Statements in front of which no stepping mark may stand.
bool refusesTraceMark(std::string_view statement) {
  // Only the first three characters are compared, so a longer word that begins with one of these
  // is refused too.
  for (std::string_view head : {"END", "KEY", "BRA", "DAT"}) {
    if (statement.substr(0, 3) == head) return true;
  }
  return false;
}

// A mechanic of the code image that failed with `error` (empty: it did not).
Status routed(EmitContext& ctx, std::string_view error) {
  // Without a new error the context's status is returned, so an earlier error still reads as
  // failure.
  return error.empty() ? ctx.status() : reportError(ctx, error);
}

Status storeByte(EmitContext& ctx, std::uint8_t byte) { return routed(ctx, ctx.code.EmitByte(byte, ctx.work.code)); }

}  // namespace

Status PlaceDueTraceMark(EmitContext& ctx) {
  CodeImage& image = ctx.code;
  TraceTable& trace = image.trace;
  if (image.defer.open() || trace.linesToMark == 0 || !trace.lineStart || refusesTraceMark(ctx.place.statementText())) {
    return ctx.status();
  }
  // A run of single "!" statements is never checked against the table's
  // size, so the table itself refuses the 51st mark.
  if (trace.count == TraceTable::kCapacity) return reportError(ctx, "krokovat lze max.50 řádků"_cp852);
  // The count is raised first, so the first mark of an empty table goes to index 1.
  TraceEntry& entry = trace.entries[static_cast<std::size_t>(++trace.count)];
  // Taken before the mark is stored, so the entry holds the address of the mark itself.
  entry.address = image.LocationCounter;
  entry.line = static_cast<std::uint16_t>(ctx.place.editorLine() - 1);
  --trace.linesToMark;
  // Keeps the line's later bytes from getting a mark of their own.
  trace.lineStart = false;
  trace.markPlaced = true;
  // Stored directly: through EmitCode the mark would come back to this procedure.
  return storeByte(ctx, kTraceMark);
}

Status EmitCode(EmitContext& ctx, std::uint8_t byte) {
  DeferBuffer& defer = ctx.code.defer;
  if (defer.open()) {
    // The length byte in front of the held-back bytes has room for 255.
    if (defer.count > DeferBuffer::kCapacity) return reportError(ctx, "příliš mnoho dat displeje"_cp852);
    defer.bytes[static_cast<std::size_t>(defer.count++)] = byte;
    return ctx.status();
  }
  // Most programs mark no lines; the test spares every byte the call.
  if (ctx.code.trace.linesToMark != 0 && !PlaceDueTraceMark(ctx)) return Status::failure();
  return ctx.ok() ? storeByte(ctx, byte) : Status::failure();
}

Status EmitCodes(EmitContext& ctx, std::initializer_list<std::uint8_t> bytes) {
  for (std::uint8_t byte : bytes) {
    if (!EmitCode(ctx, byte)) return Status::failure();
  }
  return ctx.status();
}

Status EmitWord(EmitContext& ctx, std::uint16_t word) {
  // 0x1234 goes out as 0x34, 0x12.
  return EmitCodes(ctx, {static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)});
}

Status StartBlock(EmitContext& ctx, std::uint16_t address, std::uint16_t kind) {
  return routed(ctx, ctx.code.startBlock(address, kind, ctx.work.code));
}

Status SetRunAddress(EmitContext& ctx, std::uint16_t address, std::uint16_t kind) {
  return routed(ctx, ctx.code.setRunAddress(address, kind));
}

Status InsertBeforeLastByte(EmitContext& ctx, std::uint8_t byte) {
  // Goes straight to the image, past the deferral and the trace mark.
  return routed(ctx, ctx.code.insertBeforeLastByte(byte, ctx.work.code));
}

void FlushCode(EmitContext& ctx) { ctx.code.flushAll(ctx.work.code); }

Status EmitDeferred(EmitContext& ctx) {
  DeferBuffer held = ctx.code.defer;
  if (!held.open()) return ctx.status();
  // The deferral is closed before anything is emitted; otherwise EmitCode would put the bytes back
  // into it. The copy keeps them.
  ctx.code.defer = DeferBuffer{};
  if (!EmitCodes(ctx, {5, static_cast<std::uint8_t>(held.size())})) return Status::failure();
  int nextReference = 0;
  for (int k = 1; k <= held.size(); ++k) {
    // Positions count from 1 and are expected in ascending order. With three bytes held and a
    // reference at position 2, the output is 5, 3, the first byte, then the record, then the other
    // two bytes.
    if (nextReference < held.referenceCount && held.references[static_cast<std::size_t>(nextReference)].position == k) {
      const DeferredReference& reference = held.references[static_cast<std::size_t>(nextReference++)];
      WriteReferenceRecord(ctx, reference.operand.view(), reference.editorLine, reference.statementEnd,
                           reference.sourceLine);
    }
    if (!EmitCode(ctx, held.bytes[static_cast<std::size_t>(k)])) return Status::failure();
  }
  return ctx.status();
}

Status EmitForwardRef(EmitContext& ctx, std::string_view operand) {
  if (!ctx.ok()) return Status::failure();
  if (!operand.empty() && operand[0] == ' ') operand.remove_prefix(1);
  bool quoted = false;
  std::size_t end = 0;
  // A comma inside quotes does not end the operand: "a,b",X gives "a,b", and foo+1,3 gives FOO+1.
  for (; end < operand.size(); ++end) {
    if (operand[end] == '"') quoted = !quoted;
    if (operand[end] == ',' && !quoted) break;
  }
  ShortStr text(operand.substr(0, end));
  upcaseOutsideQuotes(text);
  const SourcePlace& place = ctx.place;
  DeferBuffer& defer = ctx.code.defer;
  if (defer.open()) {
    // The held-back bytes get their address only when they are emitted.
    if (!defer.holdReference(text, place.editorLine(), place.statementEnd(), place.sourceLine())) {
      return reportError(ctx, "příliš mnoho dat displeje"_cp852);
    }
  } else {
    // A mark placed later, by the first zero byte, would take the address the record has just
    // noted for the placeholder.
    if (!PlaceDueTraceMark(ctx)) return Status::failure();
    WriteReferenceRecord(ctx, text.view(), place.editorLine(), place.statementEnd(), place.sourceLine());
  }
  return EmitCodes(ctx, {0, 0});
}

void WriteReferenceRecord(EmitContext& ctx, std::string_view operand, std::uint16_t editorLine,
                          std::uint16_t statementEnd, std::uint16_t sourceLine) {
  ReferenceFile& file = ctx.work.references;
  if (!file.open) return;
  const CodeImage& code = ctx.code;
  // The placeholder's "0 0" starts at character column + 5 of the code
  // line " address<TAB> codes".
  const std::size_t addressLength = wordLength(ctx.place.statementAddress());
  // With a three-digit address and codes " 1 2" already listed, column is 3 + 4 - 1 = 6, and the
  // first 0 stands at character 11.
  const auto column = static_cast<std::uint16_t>(addressLength + code.ListingCodes.size() - 1);
  file.add(ReferenceRecord{operand, code.LocationCounter, ctx.work.nextListingLine, column, editorLine, statementEnd,
                           sourceLine});
}
