// The statement compiler: one statement in, its code emitted.
//
// Line preprocessing hands each statement S of a line to compileStatement in
// order, as a record of its text and its columns in the preprocessed line
// (its start column and the column of the separator behind it).
// Preparation upper-cases S, builds the listing prefix and defines pending
// local labels; the dispatch (statement_dispatch.h) then picks the handler
// by the first test that applies; the handlers of the statement families
// (assignments.h, io_statements.h, control_flow.h, directives.h) end with
// finishStatement, the common epilogue.
//
// The steps every handler may use are declared here. Positions inside S are
// 1-based; "line columns" are 1-based columns of ctx.lines.line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "compiler/shared/diagnostics.h"
#include "compiler/shared/scanner.h"
#include "platform/short_str.h"
#include "platform/text.h"

struct CompileContext;

// One statement of a line as line preprocessing cut it out.
struct [[nodiscard]] StatementRecord {
  // The statement's text, without the separators and blanks in front of it
  // and the blanks behind it; it lies in ctx.lines.line.
  std::string_view text;
  std::uint16_t startColumn = 1;  // line column of the text's first character
  std::uint16_t endColumn = 1;    // line column of what ended it (behind a THEN)
  // Nothing stood between the separators: there is no statement.
  bool empty = false;
  // Ended by a separator that the statement end table counts: a backslash
  // or a THEN that ends a statement.
  bool separated = false;
};

// Compiles one statement (preparation, dispatch, epilogue).
Status compileStatement(CompileContext& ctx, const StatementRecord& record);

// The preparation that ends before the dispatch: the listing entry and
// text, S upper-cased, the expression state emptied, a pending line label defined.
Status prepareStatement(CompileContext& ctx);

// GOTO, PAUSE, RECV ...: statement form `form` of the instruction table,
// its operands right behind the form's name.
Status compileTableStatement(CompileContext& ctx, int form);

// The name of local label n: ":" and its number, held in place.
class LocalLabelName {
 public:
  explicit LocalLabelName(std::uint16_t n)
      : size_(static_cast<std::size_t>(writeWord(chars_.data() + 1, n) - chars_.data())) {}
  std::string_view view() const { return {chars_.data(), size_}; }

 private:
  std::array<char, 6> chars_{':'};
  std::size_t size_;
};

// Defines ":" + LocalLabelCounter at the RunAddress and advances the counter.
Status defineLocalLabel(CompileContext& ctx);
// When DATA or FILL left a jump over their data open, its label lands here.
Status definePendingDataLabel(CompileContext& ctx);

// The epilogue of a statement that produced its code: stack depth in the
// listing codes, the listing line, PreviousStatement, and the leftover check
// from position `pos` of S.
Status finishStatement(CompileContext& ctx, std::size_t pos);

// The line from the column of S's position `pos` up to the statement's end
// must be blank; otherwise "\"...\" znak(y) bez významu".
Status checkLeftover(CompileContext& ctx, std::size_t pos);

// A statement that must stand alone on its line (DATA, FILL, INCLUDE,
// display data, BEGIN, END). False, with the error reported, otherwise.
Status checkOwnLine(CompileContext& ctx);

// After GOTO, RETURN and RET: the listing line is written and nothing but
// separators may follow on the line from line column `fromColumn` on.
Status finishLineEnd(CompileContext& ctx, std::size_t fromColumn);

// The position of the ")" that closes the "(" at position `open`, nested
// parentheses counted; 0 when it is missing.
std::size_t matchingParenthesis(std::string_view text, std::size_t open);

// Starts the listing entry of the statement being compiled: its address is
// the RunAddress, its label the one a label line left waiting.
void startListingEntry(CompileContext& ctx);
