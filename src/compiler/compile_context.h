// CompileContext: the compile driver's own state for one compile.
//
// A compile is carried out by plain procedures over one CompileContext, which
// the caller (the editor's compile command, the command line, a test) owns and
// passes to compileProgram. The context extends the contexts of the stages
// below (emit, names, expressions) with the state of the driver, line
// preprocessing and the statement compiler, and it is the SourcePlace those
// stages ask where the compile stands. Nothing of a compile lives in
// globals, so a test builds a fresh context and compiles a text. The
// context borrows the instruction table, the file system, the clock and the
// observer; they must outlive it.
//
// Conventions of the statement compiler on top of those of emit_context.h:
//  - Columns of the statement end table are 1-based columns of the line as
//    read.
//  - `CompileError` " " (one blank) is a stop by the user (Esc); it is never
//    shown. stopByUser() sets it.
//  - The statement dispatch (statement_dispatch.h) hands the definitions
//    (label lines, @ and SYMBOL, character substitutions; definitions.h) the
//    statement text S, upper case outside quotes. The statement being
//    compiled is ctx.statement (text, columns, number in its line); a label
//    line's name goes to ctx.statement.pendingListingLabel. Reference records
//    name their listing line by ctx.work.nextListingLine and their address
//    text by ctx.statement.statementAddress.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "compiler/expr/expression_context.h"
#include "compiler/program_files.h"
#include "compiler/shared/compile_observer.h"
#include "compiler/shared/source_place.h"
#include "platform/file_lines.h"
#include "platform/short_str.h"

// The driver's state for one compile.
struct DriverState {
  bool PrePass = false;
  bool InSection = false;
  bool FirstStatementIsData = false;
  bool SteppingRequested = false;
  bool StopAtEnd = false;
  // A statement was compiled that behaves differently in the pre-pass
  // (BEGIN, a counted stepping mark): the code run alone is not enough.
  bool PrePassNeeded = false;
  std::uint16_t EditorLine = 0;  // 1-based buffer line; 0 for the prologue
  std::uint16_t SourceLine = 0;  // every line read in this run, included files too
};

// One open include file, read a line at a time.
struct IncludeSlot {
  ShortStr name;  // as opened, at most 12 characters; empty = free
  std::unique_ptr<FileLineReader> lines;
  // Opened for a line that the code run drops: the file is read for its
  // line count and its lines are dropped or compiled as the sections say,
  // but it has no listing lines and no end of its own.
  bool dropped = false;
};

// The line being compiled and its statement end table.
struct LineState {
  static constexpr int kRecordedStatements = 30;
  static constexpr int kIncludeSlots = 4;

  ShortStr line;  // the current line after preprocessing
  // Whether the line is upper case throughout, so that its statements need
  // no folding of their own: it holds no double quote and no marked THEN.
  bool upperCase = false;
  // statementEnds[k] is the end column of statement k (1..30); 0 closes it.
  std::array<std::uint16_t, kRecordedStatements + 2> statementEnds{};
  int currentStatement = 1;                             // index into statementEnds
  std::array<IncludeSlot, kIncludeSlots + 1> includes;  // [0] unused
  std::uint16_t includeColumn = 0;                      // end column of the outermost INCLUDE

  // The recorded end column of the statement being compiled; 0 when the
  // line has more statements than the table records.
  std::uint16_t currentEnd() const {
    return currentStatement >= 1 && currentStatement <= kRecordedStatements
               ? statementEnds[static_cast<std::size_t>(currentStatement)]
               : 0;
  }

  // The deepest include slot in use, or 0.
  int deepestInclude() const {
    for (int k = kIncludeSlots; k >= 1; --k) {
      if (!includes[k].name.empty()) return k;
    }
    return 0;
  }
};

enum class ModuleType { TovakT, TovakM };

// Statement state: kept between the statements of a run, plus the context of
// the statement being compiled.
struct StatementState {
  ModuleType moduleType = ModuleType::TovakT;
  ShortStr PreviousStatement;
  std::uint16_t LocalLabelCounter = 1;
  bool PendingLineLabel = false;
  bool PendingDataLabel = false;
  bool SkipRestOfLine = false;
  bool AutoDefineVariables = true;
  ShortStr pendingListingLabel;  // label column of the next listing line
  std::uint16_t DisplayPosition = 0;

  // The statement being compiled.
  ShortStr text;                  // S, upper case outside double quotes
  std::uint16_t startColumn = 1;  // 1-based columns in the current line
  std::uint16_t endColumn = 1;
  int numberInLine = 1;                // 1 for the first statement of its line
  ShortStr listingLabel;               // the label its listing line shows
  ShortStr listingText;                // the text the listing shows
  std::uint8_t stackDepth = 0;         // from the expression generator
  std::uint16_t statementAddress = 0;  // RunAddress when the statement began
};

// The SAVECODE request of this run.
struct SaveCodeSettings {
  std::uint16_t mode = 0;  // 0 none, 1..254 values per line, 255 DATA lines
  ShortStr fileName = "savecode.txt";
};

struct CompileContext : SourcePlace, ExpressionContext {
  CompileContext(const InstructionTable& table_, Files& files_, Clock& clock_, CompileObserver& observer_)
      : ExpressionContext(table_, files_, clock_, *this), observer(observer_) {}

  CompileObserver& observer;

  DriverState driver;
  LineState lines;
  StatementState statement;
  SaveCodeSettings saveCode;
  CompiledSources sources;

  bool prePass() const override { return driver.PrePass; }
  bool inSection() const override { return driver.InSection; }
  std::uint16_t editorLine() const override { return driver.EditorLine; }
  std::uint16_t sourceLine() const override { return driver.SourceLine; }
  std::string_view statementText() const override { return statement.text.view(); }
  std::uint16_t statementAddress() const override { return statement.statementAddress; }
  std::uint16_t statementEnd() const override { return lines.currentEnd(); }
  ErrorPlace errorPlace() const override;
};

// Closes the work files (emit_context.h) and whatever include files are
// open.
void closeRunFiles(CompileContext& ctx);
