/*
 * Compiles the statements that place bytes or addresses in the code image, and those that set up
 * its dump and its stepping. A data statement first gets a jump from jumpOverData, whose target
 * stays open while PendingDataLabel is set; the EEPROM transfers and the stepping request call
 * definePendingDataLabel before anything else is generated, so that the jump lands in front of
 * their code. Positions in the statement text count from 1, which makes S.size() + 1 the place
 * behind its end. The first step that fails ends the statement, and settings stored before it stay
 * stored.
 */
#include "compiler/directives.h"

#include <string>

#include "compiler/compile_context.h"
#include "compiler/expr/constants.h"
#include "compiler/expr/expression.h"
#include "compiler/expr/operand_encoder.h"
#include "compiler/io_statements.h"
#include "compiler/names/names.h"
#include "compiler/shared/emitter.h"
#include "compiler/statement_compiler.h"
#include "platform/cp852.h"
#include "platform/text.h"

namespace {

constexpr std::uint8_t kGoto = 1;
constexpr std::size_t kSaveCodeNameLength = 20;

// Data in the middle of code gets a jump over it; consecutive DATA and FILL
// statements share one jump, whose label the next code statement defines.
Status jumpOverData(CompileContext& ctx) {
  StatementState& statement = ctx.statement;
  CodeImage& code = ctx.code;
  const std::string_view previous = statement.PreviousStatement.view();
  const Block& block = code.blocks.current();
  // No jump is needed where control cannot run into the data: behind a return or an unconditional
  // GOTO, at the start of a block, or behind data that is already jumped over. A GOTO inside an IF
  // does not count, because the previous statement must begin with the word.
  if (previous == "RET" || previous == "RETURN" || textBeginsWith(previous, "DATA") ||
      textBeginsWith(previous, "GOTO ") || textBeginsWith(previous, "FILL ") || code.LocationCounter == block.start ||
      statement.PendingDataLabel) {
    return ctx.status();
  }
  NameTable& names = ctx.names.names;
  // The jump takes three bytes, one for its code and two for the target: a label at 16000 in front
  // of the data moves to 16003. This must come before EmitCode, while RunAddress is still the
  // place where the jump will begin.
  if (names.lastLabel >= 0) {
    NameEntry& label = names.entries[static_cast<std::size_t>(names.lastLabel)];
    // A label right in front of the data names the data, behind the jump.
    // Labels have run addresses. A local label is where an IF's false
    // branch or an earlier jump over data goes on: the jump is that place.
    if (label.value == code.RunAddress && !label.name.view().starts_with(':'))
      label.value = static_cast<std::uint16_t>(label.value + 3);
  }
  statement.PendingDataLabel = true;
  if (!EmitCode(ctx, kGoto)) return Status::failure();
  return EmitForwardRef(ctx, LocalLabelName(statement.LocalLabelCounter).view());
}

// ORG and TEMPADR: a constant address for the code image; no listing line.
Status compileAddressDirective(CompileContext& ctx, std::size_t pos,
                               Status (*apply)(EmitContext&, std::uint16_t, std::uint16_t)) {
  OperandKind kind = kMissing;
  // The evaluation moves pos behind the operand, so checkLeftover sees only what follows it. The
  // kind goes to the callback unchecked; refusing a missing or unknown operand is left to the
  // callback.
  const std::uint16_t address = EvalConstOperand(ctx, ctx.statement.text, pos, kind);
  if (!apply(ctx, address, kind)) return Status::failure();
  return checkLeftover(ctx, pos);
}

}  // namespace

Status compileData(CompileContext& ctx) {
  if (!checkOwnLine(ctx)) return Status::failure();
  if (!jumpOverData(ctx)) return Status::failure();
  const std::string_view S = ctx.statement.text.view();
  // Position 5 is the one right behind the four letters of DATA.
  if (!compileDisplayList(ctx, S, 5)) return Status::failure();
  return finishStatement(ctx, S.size() + 1);
}

Status compileFill(CompileContext& ctx) {
  if (!checkOwnLine(ctx)) return Status::failure();
  if (!jumpOverData(ctx)) return Status::failure();
  const std::string_view S = ctx.statement.text.view();
  std::size_t pos = 5;
  while (charAt(S, pos) == ' ' || charAt(S, pos) == ',') ++pos;
  int size = 0;
  const std::uint16_t count = ParseNumber(S, pos, size);
  if (size == 0 || count == 0) return reportError(ctx, "chybný zápis čísla"_cp852);
  const std::size_t list = pos + 1;
  // The list is compiled afresh from the same text in each round, so FILL 3 with a list of two
  // bytes gives six bytes. The count can reach 65535, hence the look at the escape key in every
  // round.
  for (std::uint16_t k = 0; k < count; ++k) {
    if (ctx.observer.escapePressed()) {
      return stopByUser(ctx);
    }
    if (!compileDisplayList(ctx, S, list)) return Status::failure();
  }
  return finishStatement(ctx, S.size() + 1);
}

Status compileOrg(CompileContext& ctx) { return compileAddressDirective(ctx, 4, StartBlock); }

Status compileTempAdr(CompileContext& ctx) { return compileAddressDirective(ctx, 8, SetRunAddress); }

Status compileOffMove(CompileContext& ctx) {
  ctx.code.clearSendFlag();
  return checkLeftover(ctx, 8);
}

Status compileSaveCode(CompileContext& ctx) {
  const std::string_view S = ctx.statement.text.view();
  std::size_t pos = 9;
  OperandKind kind = kMissing;
  const std::uint16_t value = EvalConstOperand(ctx, S, pos, kind);
  SaveCodeSettings& settings = ctx.saveCode;
  // An operand that is no constant is taken as a file name: SAVECODE TEST stores TEST.TXT. With no
  // operand the file name set earlier stays.
  if (kind == kUnknownName || kind == kMalformed) {
    std::string name(S.size() >= 10 ? S.substr(9) : std::string_view());
    for (char ch : name) {
      const bool allowed =
          (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '.';
      if (!allowed) {
        return reportError(ctx, (ShortStr("nepřípustný znak \""_cp852) + std::string_view(&ch, 1) + "\"").view());
      }
    }
    if (name.find('.') == std::string::npos) name += ".TXT";
    settings.fileName = ShortStr(std::string_view(name).substr(0, kSaveCodeNameLength));
    // The name has used up the whole text, so nothing is left over for finishStatement.
    pos = S.size() + 1;
  }
  // Only a byte operand sets the mode itself, and 0 asks for no dump; a file name, a missing
  // operand or a larger number gives 255.
  settings.mode = kind == kByte ? value : 255;
  if (!checkSaveCodeTarget(ctx)) return Status::failure();
  return finishStatement(ctx, pos);
}

Status checkSaveCodeTarget(CompileContext& ctx) {
  const SaveCodeSettings& settings = ctx.saveCode;
  // Mode 0 writes nothing, so even a protected name passes.
  if (settings.mode == 0 || !ctx.sources.protects(settings.fileName)) return Status::success();
  return reportError(ctx, (ShortStr("SAVECODE nesmí přepsat soubor "_cp852) + settings.fileName.view()).view());
}

Status compileEepromTransfer(CompileContext& ctx, bool read) {
  if (!definePendingDataLabel(ctx)) return Status::failure();
  const std::string_view S = ctx.statement.text.view();
  std::size_t pos = 5;
  int variable = 0;
  if (!readSingleVariable(ctx, S, pos, variable)) return Status::failure();
  const int address = 2 * variable;
  // The low four bits of the address stay, bit 4 is set, the higher bits move up by one, and a
  // read adds 128. Variable 13 has address 26, which gives 10 + 16 + 32 = 58, or 186 for a read.
  const auto addressByte = static_cast<std::uint8_t>(address % 16 + 16 + 32 * (address / 16) + (read ? 128 : 0));
  ++pos;
  if (!compileRequiredOperand(ctx, S, pos, "chybí parametr"_cp852)) return Status::failure();
  // The push keeps the parameter while the EEPROM address is computed in #B; the "p" below brings
  // it back into #A. For a plain constant or variable the peephole pass replaces the pair by a
  // direct load into #A.
  if (!AppendToken(ctx, "U")) return Status::failure();
  ++pos;
  if (!compileRequiredOperand(ctx, S, pos, "chybí adresa EEPROM"_cp852)) return Status::failure();
  if (!AppendToken(ctx, "p")) return Status::failure();
  // Until here the operands are only tokens; their code must be out before the transfer
  // instruction that uses #A and #B.
  if (!GenerateExpression(ctx, ctx.statement.stackDepth)) return Status::failure();
  if (!EmitCodes(ctx, {35, addressByte})) return Status::failure();
  return finishStatement(ctx, pos);
}

Status compileStepping(CompileContext& ctx) {
  DriverState& driver = ctx.driver;
  driver.SteppingRequested = true;
  const ShortStr prefix = "krokování nelze použít při "_cp852;
  if (driver.FirstStatementIsData) return reportError(ctx, (prefix + "DATA v 1.řádku"_cp852).view());
  // The two counters differ while TEMPADR gives the code another run address.
  if (ctx.code.RunAddress != ctx.code.LocationCounter || ctx.lines.deepestInclude() > 0) {
    return reportError(ctx, (prefix + "TEMPADR,INCLUDE").view());
  }
  if (driver.InSection || ctx.saveCode.mode != 0) return reportError(ctx, (prefix + "SAVECODE,BEGIN..END").view());
  if (!definePendingDataLabel(ctx)) return Status::failure();
  const std::string_view S = ctx.statement.text.view();
  TraceTable& trace = ctx.code.trace;
  std::size_t pos = 2;
  if (S.size() == 1) {
    trace.linesToMark = 1;
  } else {
    int size = 0;
    const std::uint16_t n = ParseNumber(S, pos, size);
    if (size != 1) {
      // Back on the "!" itself, so that finishStatement gets the text as not consumed.
      pos = 1;
    } else {
      // Only the code run marks a counted stretch of lines.
      driver.PrePassNeeded = true;
      if (!driver.PrePass) {
        if (trace.count + n > TraceTable::kCapacity) return reportError(ctx, "krokovat lze max.50 řádků"_cp852);
        trace.linesToMark = n;
      }
    }
  }
  return finishStatement(ctx, pos);
}
