// CompileContext: everything one compile knows, in one place.
//
// A compile is carried out by plain procedures over one CompileContext, which
// the caller (the editor's compile command, the command line, a test) owns and
// passes by reference. The context aggregates one state struct per stage;
// nothing of a compile lives in globals, so a test builds a fresh context and
// compiles a text. The context borrows the instruction table, the file system,
// the clock and the observer; they must outlive it.
//
// Conventions shared by every stage of the compiler:
//  - Positions inside a statement text or source line are 1-based, counted
//    like the program's short strings: the first character is position 1,
//    and "past the end" is size() + 1. Columns of the statement end table are
//    1-based columns of the line as read. Only `errorColumn` is 0-based,
//    because it is the editor's cursor column.
//  - Every failure goes through reportError(). The first error wins; a later
//    call leaves the text alone. Every caller tests the context after each
//    step that can fail and unwinds at once:
//        CompileExpression(ctx, text, pos);
//        if (!ctx.ok()) return;
//  - `CompileError` " " (one blank) is a stop by the user (Esc); it is never
//    shown. stopByUser() sets it.
//  - All texts are CP852 bytes; messages are written with _cp852.
//  - Numbers that the module sees (addresses, values, counters) are 16-bit
//    unsigned and wrap.
//  - The pass-1 work files are held in memory (WorkFiles below). Closing the
//    code file or the listing writes it to the current directory and keeps
//    its bytes in memory for the second pass; the reference file never goes
//    to disk (it would be deleted at every close anyway). Every run's reset
//    empties them.
//  - Each state struct offers resetForRun(bool prePass) doing its share of
//    the reset at the start of every run of pass 1.
//  - The statement dispatch (statement_compiler.h) hands the definitions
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

#include "compiler/names.h"
#include "compiler/program_files.h"
#include "compiler/work_file.h"
#include "expr/expression.h"
#include "linker/code_image.h"
#include "linker/reference_record.h"
#include "platform/file_lines.h"
#include "platform/short_str.h"

class Clock;
class Files;
class InstructionTable;

// How the compile shows its progress and learns of the Esc key. The editor
// implements it with the progress box and the keyboard; the command line
// shows nothing and never sees Esc.
class CompileObserver {
 public:
  virtual ~CompileObserver() = default;
  virtual void openProgress(std::string_view /*title*/, std::string_view /*unit*/,
                            std::uint16_t /*total*/, std::uint16_t /*shown*/) {}
  virtual void updateProgress(std::uint16_t /*value*/) {}
  // Reads every waiting key; true when one of them was Esc.
  virtual bool escapePressed() { return false; }
};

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

// The pass-1 work files. Text files hold lines ending in CR LF.
struct WorkFiles {
  static constexpr std::string_view kCodeName = "tvx_1.tmp";
  static constexpr std::string_view kListingName = "tovak.lst";
  static constexpr std::string_view kReferenceName = "tvr.tmp";
  // The second pass's files: the linked code and the patched listing.
  static constexpr std::string_view kLinkedName = "tvx_2.tmp";
  static constexpr std::string_view kPatchedListingName = "tovak.l_t";

  WorkFile code;        // the code bytes in the order emitted
  WorkFile listing;     // the listing
  ReferenceFile references;  // one ReferenceRecord per unresolved operand
  // The linked code as the second pass wrote it to "tvx_2.tmp": the code
  // dump is made from it, never from the file, which another compile in the
  // same directory may have replaced meanwhile.
  std::string linked;
  // While set, closing a file drops it instead of writing it: the run is a
  // trial that may be thrown away and repeated.
  bool trial = false;
  // The number (from 1) that the next listing line will have; a reference
  // made while a statement is compiled names its text line by it.
  std::uint16_t nextListingLine = 1;

  // Room for the files of a source of `sourceLength` characters, so that
  // they seldom grow (and copy themselves) while pass 1 writes them.
  void reserveFor(std::size_t sourceLength);
  // Empties the files for a run of pass 1; the room stays reserved.
  void resetForRun(bool prePass);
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
  int currentStatement = 1;  // index into statementEnds
  std::array<IncludeSlot, kIncludeSlots + 1> includes;  // [0] unused
  std::uint16_t includeColumn = 0;  // end column of the outermost INCLUDE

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
  int numberInLine = 1;        // 1 for the first statement of its line
  ShortStr listingLabel;       // the label its listing line shows
  ShortStr listingText;        // the text the listing shows
  std::uint8_t stackDepth = 0;  // from the expression generator
  std::uint16_t statementAddress = 0;  // RunAddress when the statement began
};

// The SAVECODE request of this run.
struct SaveCodeSettings {
  std::uint16_t mode = 0;  // 0 none, 1..254 values per line, 255 DATA lines
  ShortStr fileName = "savecode.txt";
};

struct CompileContext {
  CompileContext(const InstructionTable& table_, Files& files_, Clock& clock_,
                 CompileObserver& observer_)
      : table(table_), files(files_), clock(clock_), observer(observer_) {}

  const InstructionTable& table;
  Files& files;
  Clock& clock;
  CompileObserver& observer;

  ShortStr CompileError;           // at most 70 characters; empty = no error
  std::uint16_t errorColumn = 0;   // the editor's cursor column for the error

  DriverState driver;
  LineState lines;
  StatementState statement;
  SaveCodeSettings saveCode;
  CompiledSources sources;
  WorkFiles work;
  // The name tables, the code image and the expression state are members
  // here too, each declared by its own stage's header.
  NameTables names;
  CodeImage code;
  ExpressionState expr;

  bool ok() const { return CompileError.empty(); }
};

// The one error procedure: CompileError := message cut to 70 characters (the
// first error wins), errorColumn from the statement end table, include-file
// name appended when the error happened inside an included file, and the
// work files closed.
void reportError(CompileContext& ctx, std::string_view message);

// The user pressed Esc: CompileError := " " and the work files are closed.
void stopByUser(CompileContext& ctx);

// Closes whatever work files and include files are open: the code file and
// the listing are written to disk, the reference file is dropped. A failed
// write is reported through reportError (unless an error is already set).
void closeWorkFiles(CompileContext& ctx);

// Writes one open work file to disk under `name` and marks it closed; false
// (and the error reported) when the write fails.
bool closeWorkFile(CompileContext& ctx, WorkFile& file, std::string_view name);
