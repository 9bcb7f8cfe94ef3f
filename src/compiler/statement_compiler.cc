/*
 * Compiles one statement record at a time. compileStatement loads the record into the shared
 * StatementState, prepareStatement starts its listing entry and brings the text into upper case,
 * and dispatchStatement takes over from there. Table forms are encoded by compileTableStatement
 * and end in finishStatement or finishLineEnd, which write the listing entry before they look for
 * leftover characters. A failure travels up as a Status.
 */
#include "compiler/statement_compiler.h"

#include <algorithm>
#include <string>

#include "compiler/compile_context.h"
#include "compiler/expr/expression.h"
#include "compiler/expr/operand_encoder.h"
#include "compiler/io_statements.h"
#include "compiler/names/instruction_table.h"
#include "compiler/names/names.h"
#include "compiler/shared/listing_writer.h"
#include "compiler/statement_dispatch.h"
#include "platform/cp852.h"
#include "platform/text.h"

namespace {

// Statement forms that end their line and set PreviousStatement.
constexpr int kGotoForm = 1;
constexpr int kReturnForm = 3;
constexpr int kRetForm = 4;
// These two do not end their line: they go to compilePortWait or finish through finishStatement.
constexpr int kPauseForm = 7;
constexpr int kSleepForm = 8;

// The line column of position `pos` of S.
std::size_t lineColumn(const CompileContext& ctx, std::size_t pos) { return ctx.statement.startColumn + pos - 1; }

// The listing shows how deep the expression used the stack.
void appendStackDepth(CompileContext& ctx) {
  // Depth 4 adds "  (SP+4)" to the codes, so it also counts in the length that decides how many
  // listing lines the statement takes.
  if (ctx.statement.stackDepth == 0) return;
  ctx.code.ListingCodes += "  (SP+";
  ctx.code.ListingCodes += wordToText(ctx.statement.stackDepth).view();
  ctx.code.ListingCodes += ")";
}

}  // namespace

Status compileTableStatement(CompileContext& ctx, int form) {
  StatementState& statement = ctx.statement;
  const InstructionForm& entry = ctx.table.statementForm(form);
  if ((form == kPauseForm || form == kSleepForm) && listField(statement.text, "\x01", 1) != "\x01") {
    return compilePortWait(ctx, form == kPauseForm);
  }
  if (!definePendingDataLabel(ctx)) return Status::failure();
  // Operands start right behind the name: after a name of 5 characters pos is 6, counted from 1.
  std::size_t pos = entry.name.size() + 1;
  if (!EncodeOperands(ctx, statement.text, pos, entry)) return Status::failure();
  if (form == kGotoForm || form == kReturnForm || form == kRetForm) {
    // Set here because finishLineEnd, unlike finishStatement, leaves PreviousStatement alone.
    statement.PreviousStatement = statement.text;
    return finishLineEnd(ctx, lineColumn(ctx, pos));
  }
  return finishStatement(ctx, pos);
}

// Expects `open`, at least 1, to stand on the opening parenthesis. In "(A(1))" from 1 the depth
// runs 1, 2, 1, 0 and the result is 6; 0 means the text ended first.
std::size_t matchingParenthesis(std::string_view text, std::size_t open) {
  int depth = 0;
  for (std::size_t pos = open; pos <= text.size(); ++pos) {
    const char ch = text[pos - 1];
    if (ch == '(') ++depth;
    if (ch == ')' && --depth == 0) return pos;
  }
  return 0;
}

Status prepareStatement(CompileContext& ctx) {
  StatementState& statement = ctx.statement;
  startListingEntry(ctx);
  // Copied before the upcasing, so the listing keeps the statement's own spelling.
  statement.listingText = statement.text;
  if (!ctx.lines.upperCase) upcaseOutsideQuotes(statement.text);
  ctx.expr.resetForStatement();
  statement.stackDepth = 0;
  if (statement.numberInLine == 1 && statement.PendingLineLabel) {
    // Cleared before the label is defined, so one request makes one label even if defining it
    // fails.
    statement.PendingLineLabel = false;
    if (!defineLocalLabel(ctx)) return Status::failure();
  }
  return ctx.status();
}

void startListingEntry(CompileContext& ctx) {
  StatementState& statement = ctx.statement;
  // Taken before the statement emits code, since RunAddress may have moved on by the time the
  // entry is written.
  statement.statementAddress = ctx.code.RunAddress;
  // Most statements follow no label line.
  if (statement.pendingListingLabel.empty()) {
    statement.listingLabel.clear();
  } else {
    statement.listingLabel = statement.pendingListingLabel;
    statement.pendingListingLabel.clear();
  }
}

Status compileStatement(CompileContext& ctx, const StatementRecord& record) {
  if (!ctx.ok()) return Status::failure();
  StatementState& statement = ctx.statement;
  statement.startColumn = record.startColumn;
  statement.endColumn = record.endColumn;
  bool skip = record.empty;
  if (!skip && statement.SkipRestOfLine) {
    // The flag holds until a record that is not empty comes as number 1 of its line; that one is
    // compiled again.
    if (statement.numberInLine != 1) {
      skip = true;
    } else {
      statement.SkipRestOfLine = false;
    }
  }
  if (!skip) {
    LineState& lines = ctx.lines;
    if (lines.currentStatement == 0) lines.currentStatement = 1;
    statement.text.clear();
    statement.text.append(record.text);
    if (!statement.text.empty() && (!prepareStatement(ctx) || !dispatchStatement(ctx))) return Status::failure();
    // currentStatement moves on only for compiled records that a separator ended, while
    // numberInLine below also counts empty and skipped ones.
    if (record.separated) ++lines.currentStatement;
  }
  ++statement.numberInLine;
  return ctx.status();
}

Status defineLocalLabel(CompileContext& ctx) {
  StatementState& statement = ctx.statement;
  const LocalLabelName name(statement.LocalLabelCounter);
  // The name is built from the old count, so the next call gets a different one.
  ++statement.LocalLabelCounter;
  return DefineLabel(ctx, name.view());
}

Status definePendingDataLabel(CompileContext& ctx) {
  if (!ctx.statement.PendingDataLabel) return ctx.status();
  ctx.statement.PendingDataLabel = false;
  return defineLocalLabel(ctx);
}

Status checkLeftover(CompileContext& ctx, std::size_t pos) {
  if (!ctx.ok()) return Status::failure();
  const ShortStr& line = ctx.lines.line;
  // endColumn is exclusive: with startColumn 5, pos 4 and endColumn 12, columns 8 to 11 must be
  // blank.
  const std::size_t from = lineColumn(ctx, pos);
  const std::size_t end = ctx.statement.endColumn;
  if (from >= end || from > line.size()) return Status::success();
  const std::string_view rest = line.view().substr(from - 1, std::min(end, line.size() + 1) - from);
  if (rest.find_first_not_of(' ') == std::string_view::npos) return Status::success();
  return reportError(ctx, (ShortStr("\"") + rest + "\" znak(y) bez významu"_cp852).view());
}

Status finishStatement(CompileContext& ctx, std::size_t pos) {
  if (!ctx.ok()) return Status::failure();
  StatementState& statement = ctx.statement;
  // Must precede writeStatementListing, which takes the codes and clears them.
  appendStackDepth(ctx);
  writeStatementListing(ctx, statement.statementAddress, statement.listingLabel, statement.listingText);
  const NameTable& names = ctx.names.names;
  // A statement whose text equals the last label's name leaves PreviousStatement as it was; a
  // negative lastLabel must not be used as an index.
  if (names.lastLabel < 0 || names.entries[static_cast<std::size_t>(names.lastLabel)].name != statement.text) {
    statement.PreviousStatement = statement.text;
  }
  return checkLeftover(ctx, pos);
}

Status checkOwnLine(CompileContext& ctx) {
  const StatementState& statement = ctx.statement;
  const NameTable& names = ctx.names.names;
  bool alone = statement.numberInLine == 1;
  // The second statement passes too while the last label's value still equals RunAddress, as when
  // only a label stands before it.
  if (statement.numberInLine == 2 && names.lastLabel >= 0 &&
      names.entries[static_cast<std::size_t>(names.lastLabel)].value == ctx.code.RunAddress) {
    alone = true;
  }
  const ShortStr& line = ctx.lines.line;
  std::size_t pos = statement.endColumn;
  // Steps over the separator that closes this statement; a further one ahead of a comment sign
  // makes the check fail.
  if (charAt(line, pos) == ':' || charAt(line, pos) == '\\') ++pos;
  for (; alone && pos <= line.size(); ++pos) {
    const char ch = charAt(line, pos);
    if (ch == '\'' || ch == '`') break;
    if (ch == ':' || ch == '\\') alone = false;
  }
  if (alone) return Status::success();
  return reportError(ctx, "instrukce vyžaduje samostatný řádek"_cp852);
}

Status finishLineEnd(CompileContext& ctx, std::size_t fromColumn) {
  if (!ctx.ok()) return Status::failure();
  StatementState& statement = ctx.statement;
  appendStackDepth(ctx);
  std::string_view text = statement.listingText.view();
  // Without an apostrophe find gives npos and the whole text stays.
  text = text.substr(0, text.find('\''));
  writeStatementListing(ctx, statement.statementAddress, statement.listingLabel, text);
  const ShortStr& line = ctx.lines.line;
  // Scans to the end of the line, not just to endColumn as checkLeftover does. After "GOTO 5" the
  // rest ": 'x" passes, but ": X" is an error.
  for (std::size_t pos = fromColumn; pos <= line.size(); ++pos) {
    const char ch = charAt(line, pos);
    if (ch == '\'' || ch == '`') break;
    if (ch != ' ' && ch != ':' && ch != '\\') {
      statement.endColumn = static_cast<std::uint16_t>(line.size() + 1);
      return reportError(ctx, "znak(y) bez významu(GOTO a RET ukončí řádek)"_cp852);
    }
  }
  return ctx.status();
}
