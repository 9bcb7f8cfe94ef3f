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
constexpr int kPauseForm = 7;
constexpr int kSleepForm = 8;

// The line column of position `pos` of S.
std::size_t lineColumn(const CompileContext& ctx, std::size_t pos) { return ctx.statement.startColumn + pos - 1; }

// The listing shows how deep the expression used the stack.
void appendStackDepth(CompileContext& ctx) {
  if (ctx.statement.stackDepth == 0) return;
  ctx.code.ListingCodes += "  (SP+";
  ctx.code.ListingCodes += wordToText(ctx.statement.stackDepth).view();
  ctx.code.ListingCodes += ")";
}

// GOTO, PAUSE, RECV ...: the operands follow the form's name directly.
}  // namespace

Status compileTableStatement(CompileContext& ctx, int form) {
  StatementState& statement = ctx.statement;
  const InstructionForm& entry = ctx.table.statementForm(form);
  if ((form == kPauseForm || form == kSleepForm) && listField(statement.text, "\x01", 1) != "\x01") {
    return compilePortWait(ctx, form == kPauseForm);
  }
  if (!definePendingDataLabel(ctx)) return Status::failure();
  std::size_t pos = entry.name.size() + 1;
  if (!EncodeOperands(ctx, statement.text, pos, entry)) return Status::failure();
  if (form == kGotoForm || form == kReturnForm || form == kRetForm) {
    statement.PreviousStatement = statement.text;
    return finishLineEnd(ctx, lineColumn(ctx, pos));
  }
  return finishStatement(ctx, pos);
}

namespace {

// The first THEN of the statement in any case, accents folded, or npos.
// Compared in place: every statement is searched. The folded character
// under the N of each place tried tells how far the next place can be.
std::size_t findThen(std::string_view text) {
  auto folded = [&](std::size_t i) { return upperNoAccent(static_cast<std::uint8_t>(text[i])); };
  for (std::size_t i = 0; i + 4 <= text.size();) {
    switch (folded(i + 3)) {
      case 'N':
        if (folded(i) == 'T' && folded(i + 1) == 'H' && folded(i + 2) == 'E') return i;
        i += 4;
        break;
      case 'E':
        i += 1;
        break;
      case 'H':
        i += 2;
        break;
      case 'T':
        i += 3;
        break;
      default:
        i += 4;
        break;
    }
  }
  return std::string_view::npos;
}

// The characters that may stand in front of a statement.
bool isStatementLead(char ch) { return ch == ' ' || ch == ':' || ch == '\\' || ch == ';'; }

}  // namespace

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
  statement.listingText = statement.text;
  if (!ctx.lines.upperCase) upcaseOutsideQuotes(statement.text);
  ctx.expr.resetForStatement();
  statement.stackDepth = 0;
  if (statement.numberInLine == 1 && statement.PendingLineLabel) {
    statement.PendingLineLabel = false;
    if (!defineLocalLabel(ctx)) return Status::failure();
  }
  return ctx.status();
}

void startListingEntry(CompileContext& ctx) {
  StatementState& statement = ctx.statement;
  statement.statementAddress = ctx.code.RunAddress;
  // Most statements follow no label line.
  if (statement.pendingListingLabel.empty()) {
    statement.listingLabel.clear();
  } else {
    statement.listingLabel = statement.pendingListingLabel;
    statement.pendingListingLabel.clear();
  }
}

Status compileStatement(CompileContext& ctx, std::string_view text) {
  if (!ctx.ok()) return Status::failure();
  StatementState& statement = ctx.statement;
  LineState& lines = ctx.lines;
  bool separator = false;
  bool skip = text.empty();
  if (!skip && statement.SkipRestOfLine) {
    if (statement.numberInLine != 1) {
      skip = true;
    } else {
      statement.SkipRestOfLine = false;
    }
  }
  if (!skip) {
    separator = charAt(lines.line, statement.endColumn) == '\\';
    // The column of a THEN that preprocessing marked, 0 when there is none.
    std::size_t markColumn = 0;
    if (text.size() > 4) {
      if (std::size_t then = findThen(text); then != std::string_view::npos) {
        if (text[then] == 't') {
          markColumn = statement.startColumn + then;
          separator = true;
        }
        text = text.substr(0, then + 4);
        statement.endColumn = static_cast<std::uint16_t>(statement.startColumn + then + 4);
      }
    }
    if (lines.currentStatement == 0) lines.currentStatement = 1;
    const std::size_t firstColumn = statement.startColumn;
    std::size_t lead = 0;
    while (lead < text.size() && isStatementLead(text[lead]) && statement.startColumn < statement.endColumn) {
      ++lead;
      ++statement.startColumn;
    }
    text.remove_prefix(lead);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // `text` lies in the line: it is copied before the line loses the mark.
    statement.text.clear();
    statement.text.append(text);
    if (markColumn != 0) {
      statement.text[markColumn - firstColumn - lead] = 'T';
      if (markColumn <= lines.line.size()) lines.line[markColumn - 1] = 'T';
    }
    if (!statement.text.empty() && prepareStatement(ctx)) dispatchStatement(ctx);
  }
  ++statement.numberInLine;
  if (separator) ++lines.currentStatement;
  return ctx.status();
}

Status defineLocalLabel(CompileContext& ctx) {
  StatementState& statement = ctx.statement;
  const LocalLabelName name(statement.LocalLabelCounter);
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
  appendStackDepth(ctx);
  writeStatementListing(ctx, statement.statementAddress, statement.listingLabel, statement.listingText);
  const NameTable& names = ctx.names.names;
  if (names.lastLabel < 0 || names.entries[static_cast<std::size_t>(names.lastLabel)].name != statement.text) {
    statement.PreviousStatement = statement.text;
  }
  return checkLeftover(ctx, pos);
}

Status checkOwnLine(CompileContext& ctx) {
  const StatementState& statement = ctx.statement;
  const NameTable& names = ctx.names.names;
  bool alone = statement.numberInLine == 1;
  if (statement.numberInLine == 2 && names.lastLabel >= 0 &&
      names.entries[static_cast<std::size_t>(names.lastLabel)].value == ctx.code.RunAddress) {
    alone = true;
  }
  const ShortStr& line = ctx.lines.line;
  std::size_t pos = statement.endColumn;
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
  text = text.substr(0, text.find('\''));
  writeStatementListing(ctx, statement.statementAddress, statement.listingLabel, text);
  const ShortStr& line = ctx.lines.line;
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
