#include "compiler/compile_driver.h"

#include "compiler/compile_context.h"
#include "compiler/expr/constants.h"
#include "compiler/io_statements.h"
#include "compiler/line_preprocessor.h"
#include "compiler/link_steps.h"
#include "compiler/program_files.h"
#include "compiler/shared/emitter.h"
#include "compiler/shared/reference_record.h"
#include "compiler/statement_compiler.h"
#include "platform/cp852.h"
#include "platform/file_names.h"
#include "platform/text.h"

namespace {

// Whether the first statement of the text is a DATA statement.
bool beginsWithData(const CompileSource& source) {
  std::uint16_t pos = 0;
  ShortStr line;
  while (pos <= source.textLength()) {
    source.readLine(pos, line);
    upcaseOutsideQuotes(line);
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size() || line[i] == '\'') continue;
    return line.view().substr(i, 5) == "DATA ";
  }
  return false;
}

CompileOutcome failed(CompileContext& ctx, std::uint16_t editorLine) {
  closeRunFiles(ctx);
  if (ctx.CompileError == " ") return {CompileOutcome::Kind::Stopped, {}, 0, 0};
  const std::uint16_t line = editorLine > 0 ? static_cast<std::uint16_t>(editorLine - 1) : 0;
  return {CompileOutcome::Kind::Failed, ctx.CompileError, line, ctx.errorColumn};
}

// One run of pass 1 over the prologue and the text. False when it stopped:
// `outcome` then says why.
bool runPass1(CompileContext& ctx, const CompileSource& source, CompileOutcome& outcome) {
  resetForRun(ctx);
  DriverState& driver = ctx.driver;
  driver.EditorLine = 0;
  if (!driver.FirstStatementIsData) {
    for (std::string_view line : kPrologue) {
      ctx.lines.line.clear();
      ctx.lines.line.append(line);
      if (!preprocessAndCompileLine(ctx)) {
        outcome = failed(ctx, 0);
        return false;
      }
    }
  }
  std::uint16_t pos = 0;
  while (pos <= source.textLength() && !driver.StopAtEnd) {
    ctx.observer.reportProgress(static_cast<std::uint16_t>(driver.EditorLine + 1));
    ++driver.EditorLine;
    // Read straight into the line that preprocessing works on.
    source.readLine(pos, ctx.lines.line);
    if (!preprocessAndCompileLine(ctx)) {
      outcome = failed(ctx, driver.EditorLine);
      return false;
    }
    // A trial that cannot stand for both runs ends here; its files are
    // dropped unwritten.
    if (ctx.work.trial && driver.PrePassNeeded) {
      closeRunFiles(ctx);
      return false;
    }
    if (ctx.observer.escapePressed()) {
      // The work files written so far stay; one that cannot be written is
      // reported rather than passed over.
      closeRunFiles(ctx);
      outcome = ctx.ok() ? CompileOutcome{CompileOutcome::Kind::Stopped, {}, 0, 0} : failed(ctx, driver.EditorLine);
      return false;
    }
  }
  return true;
}

// Between the runs: references to names that were defined only later tell
// the section bookkeeping which sections are called from outside.
void replayReferences(CompileContext& ctx) {
  static constexpr std::string_view kPseudoNames[] = {"LENBLOCK", "ORG", "SUMBLOCK"};
  const ReferenceFile& references = ctx.work.references;
  for (std::size_t k = 0; k < references.size(); ++k) {
    if (!ctx.ok()) break;
    const ReferenceRecord record = references[k];
    const std::string_view name = record.operand;
    if (name.empty() || name.front() == ':') continue;
    bool pseudo = false;
    for (std::string_view pseudoName : kPseudoNames) pseudo = pseudo || name == pseudoName;
    if (pseudo) continue;
    ctx.driver.SourceLine = record.sourceLine;
    ctx.driver.InSection = ctx.names.sections.inside(record.sourceLine);
    std::size_t pos = 1;
    OperandKind kind = kMissing;
    EvalConstOperand(ctx, name, pos, kind);
  }
}

// Without BEGIN and counted stepping marks (see PrePassNeeded) the pre-pass
// compiles every line as the code run does, minus the code run's own checks,
// and leaves the code run nothing to read: no section, so its replay marks
// nothing. For such a program a code run alone gives the same code, listing
// and error. So the code run is tried first, as a trial whose files are not
// written. The two runs follow when the trial meets a statement of
// PrePassNeeded, and when it fails: an error that only the code run checks
// for may stand before the pre-pass's first error, which would win.
bool runTrial(CompileContext& ctx, const CompileSource& source, CompileOutcome& outcome) {
  ctx.names.sections.resetForPrePass();
  ctx.work.trial = true;
  const bool done = runPass1(ctx, source, outcome) && !ctx.driver.PrePassNeeded;
  ctx.work.trial = false;
  return done;
}

// The pre-pass, the replay of its references, and the code run.
bool runBothPasses(CompileContext& ctx, const CompileSource& source, CompileOutcome& outcome) {
  DriverState& driver = ctx.driver;
  driver.PrePass = true;
  if (!runPass1(ctx, source, outcome)) return false;
  if (driver.InSection) {
    // The outcome tells of the error, from the context.
    (void)reportErrorAt(ctx, "chybí END"_cp852, 0);
    outcome = failed(ctx, driver.EditorLine);
    return false;
  }
  replayReferences(ctx);
  closeRunFiles(ctx);
  driver.PrePass = false;
  driver.InSection = false;
  return runPass1(ctx, source, outcome);
}

// After the code run: the display it held back, a label still to come, the
// code window and the code file.
Status closeCodeRun(CompileContext& ctx) {
  if (!flushPendingDisplay(ctx, false)) return Status::failure();
  // A jump over the rest of the last line, or over data at the end, lands
  // behind the last code instead of at a label no line defines.
  if (ctx.statement.PendingLineLabel || ctx.statement.PendingDataLabel) {
    ctx.statement.PendingLineLabel = ctx.statement.PendingDataLabel = false;
    if (!defineLocalLabel(ctx)) return Status::failure();
  }
  FlushCode(ctx);
  if (!closeWorkFile(ctx, ctx.work.code, WorkFiles::kCodeName)) return Status::failure();
  // The second pass writes the listing once, patched or not; without code
  // there is no second pass.
  if (ctx.code.LocationCounter == 0) return closeListing(ctx);
  return ctx.status();
}

// After the code run: what it left open is closed, the code linked, and the
// listing and the dump written.
CompileOutcome linkAndWrite(CompileContext& ctx, const CompileSource& source) {
  if (!closeCodeRun(ctx)) return failed(ctx, ctx.driver.EditorLine);
  if (ctx.code.LocationCounter == 0) {
    closeRunFiles(ctx);
    return {CompileOutcome::Kind::NoCode, "program neobsahuje žádný kód"_cp852, 0, 0};
  }
  if (!SecondPass(ctx, source.lineCount())) return failed(ctx, ctx.driver.EditorLine);
  closeRunFiles(ctx);
  CompileOutcome success{CompileOutcome::Kind::Success, {}, 0, 0, {}};
  // A dump that cannot be written leaves the compiled code as good as it is.
  if (FileResult dumped = WriteSaveCode(ctx); !dumped) success.saveCodeError = dumped.error;
  return success;
}

}  // namespace

void resetForRun(CompileContext& ctx) {
  const bool prePass = ctx.driver.PrePass;
  ctx.driver.SourceLine = 0;
  ctx.driver.StopAtEnd = false;
  ctx.saveCode = SaveCodeSettings{};
  ctx.CompileError.clear();
  ctx.errorColumn = 0;
  ctx.work.resetForRun(prePass);
  ctx.lines = LineState{};
  ctx.statement = StatementState{};
  ctx.names.resetForRun(prePass);
  ctx.code.resetForRun(prePass);
  ctx.expr.resetForRun(prePass);
}

CompileOutcome compileProgram(CompileContext& ctx, const CompileSource& source) {
  if (isProgramFile(source.fileName())) {
    return {CompileOutcome::Kind::Failed,
            ShortStr("soubor systému "_cp852) + trimFileName(source.fileName()) + " nelze kompilovat", 0, 0};
  }
  ctx.sources = CompiledSources{std::string(source.fileName()), {}};
  DriverState& driver = ctx.driver;
  driver = DriverState{};
  ctx.observer.beginProgress("KOMPILACE", "řádky"_cp852, static_cast<std::uint16_t>(2 * source.lineCount()),
                             source.lineCount());
  ctx.work.reserveFor(source.textLength());
  const bool firstStatementIsData = beginsWithData(source);
  driver.FirstStatementIsData = firstStatementIsData;

  CompileOutcome outcome;
  if (!runTrial(ctx, source, outcome)) {
    if (outcome.kind == CompileOutcome::Kind::Stopped && !driver.PrePassNeeded) return outcome;
    driver = DriverState{};
    driver.FirstStatementIsData = firstStatementIsData;
    // The runs start over, and so does what they have included.
    ctx.sources.included.clear();
    if (!runBothPasses(ctx, source, outcome)) return outcome;
  }
  return linkAndWrite(ctx, source);
}

CompiledProgram compiledProgram(const CompileContext& ctx) {
  return {ctx.code.blocks,  ctx.code.trace, ctx.driver.FirstStatementIsData, ctx.driver.SteppingRequested, ctx.names,
          ctx.CompileError, ctx.errorColumn};
}
