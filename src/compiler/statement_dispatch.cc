#include "compiler/statement_dispatch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string_view>

#include "compiler/assignments.h"
#include "compiler/compile_context.h"
#include "compiler/control_flow.h"
#include "compiler/definitions.h"
#include "compiler/directives.h"
#include "compiler/io_statements.h"
#include "compiler/line_preprocessor.h"
#include "compiler/names/instruction_table.h"
#include "compiler/statement_compiler.h"
#include "platform/cp852.h"

namespace {

bool isWordChar(char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
}

bool beginsWithAny(std::string_view S, std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(), [&](std::string_view word) { return textBeginsWith(S, word); });
}

bool isShorthand(std::string_view text) {
  if (text.find_first_of("+-*/") != std::string_view::npos) return true;
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return false;
  return beginsWithAny(text.substr(blank), {" XOR ", " OR ", " AND "});
}

Status refuseForTovakM(CompileContext& ctx) {
  return reportError(ctx, (ShortStr("\"") + ctx.statement.text.view() + "\"=nepřípustná insrukce"_cp852).view());
}

Status compileInclude(CompileContext& ctx) {
  if (checkOwnLine(ctx)) return openInclude(ctx, ctx.statement.text);
  return ctx.status();
}

// The display data that an earlier statement left open goes first; the
// statement is then prepared and dispatched again.
Status compileAfterPendingDisplay(CompileContext& ctx) {
  if (!flushPendingDisplay(ctx, true)) return Status::failure();
  ctx.statement.text = ShortStr(ctx.statement.listingText);
  if (!prepareStatement(ctx)) return Status::failure();
  return dispatchStatement(ctx);
}

Status compileDefinitionStatement(CompileContext& ctx) { return compileDefinition(ctx, ctx.statement.text); }

// A rule whose test needs S to begin with a certain character names it in
// `first`, so that a statement is tried only against the rules that can
// apply to it; the order among those stays the order of the table.
constexpr char kAnyFirst = 0;

struct StatementRule {
  char first;
  bool (*applies)(const CompileContext& ctx, std::string_view S);
  Status (*compile)(CompileContext& ctx);
};

using Context = const CompileContext&;
using Text = std::string_view;

const std::array kRules = {
    // TOVAK-M
    StatementRule{'T', [](Context, Text S) { return textBeginsWith(S, "TOVAK-M"); },
                  [](CompileContext& ctx) {
                    ctx.statement.moduleType = ModuleType::TovakM;
                    return ctx.status();
                  }},
    // TOVAK-T
    StatementRule{'T', [](Context, Text S) { return textBeginsWith(S, "TOVAK-T"); },
                  [](CompileContext& ctx) {
                    ctx.statement.moduleType = ModuleType::TovakT;
                    return ctx.status();
                  }},
    // PAUSE..., CLS..., WRDI..., DISPL... under TOVAK-M: refused
    StatementRule{
        kAnyFirst,
        [](Context ctx, Text S) {
          return ctx.statement.moduleType == ModuleType::TovakM && beginsWithAny(S, {"PAUSE", "CLS", "WRDI", "DISPL"});
        },
        refuseForTovakM},
    // "c"=code  or  "cd"=code
    StatementRule{'"', [](Context, Text S) { return charAt(S, 1) == '"'; },
                  [](CompileContext& ctx) { return compileCharSubstitution(ctx, ctx.statement.text); }},
    // !  or  !n
    StatementRule{'!', [](Context, Text S) { return charAt(S, 1) == '!'; }, compileStepping},
    // SYMBOL NAME=…
    StatementRule{'S', [](Context, Text S) { return textBeginsWith(S, "SYMBOL"); }, compileDefinitionStatement},
    // @NAME=…
    StatementRule{'@', [](Context, Text S) { return charAt(S, 1) == '@'; }, compileDefinitionStatement},
    // DISPL list
    StatementRule{
        'D', [](Context, Text S) { return textBeginsWith(S, "DISPL") && charAt(S, 6) != '=' && charAt(S, 6) != '('; },
        compileDisplayData},
    // any statement behind display data that is still open
    StatementRule{kAnyFirst, [](Context ctx, Text) { return ctx.code.defer.open(); }, compileAfterPendingDisplay},
    // RECB p,d,v
    StatementRule{'R',
                  [](Context, Text S) { return textBeginsWith(S, "RECB") && std::count(S.begin(), S.end(), ',') >= 2; },
                  compileRecbValue},
    // SENDB pin,board,start,length
    StatementRule{'S', [](Context, Text S) { return textBeginsWith(S, "SENDB"); }, compileSendB},
    // SENDV pin,board,target  or  SENDV pin,board,target=expr
    StatementRule{'S', [](Context, Text S) { return textBeginsWith(S, "SENDV"); }, compileSendV},
    // SERIN pin,variable,count
    StatementRule{'S', [](Context, Text S) { return textBeginsWith(S, "SERIN"); },
                  [](CompileContext& ctx) { return compileSerial(ctx, false); }},
    // SEROUT pin,variable,count
    StatementRule{'S', [](Context, Text S) { return textBeginsWith(S, "SEROUT"); },
                  [](CompileContext& ctx) { return compileSerial(ctx, true); }},
    // NAME operands (a statement form of the instruction table)
    StatementRule{kAnyFirst,
                  [](Context ctx, Text S) { return ctx.table.findStatementForm(S) != InstructionTable::kStatementEnd; },
                  [](CompileContext& ctx) {
                    return compileTableStatement(ctx, ctx.table.findStatementForm(ctx.statement.text));
                  }},
    // IF condition THEN
    StatementRule{'I', [](Context, Text S) { return textBeginsWith(S, "IF"); }, compileIf},
    // BRANCH item,item,…
    StatementRule{'B', [](Context, Text S) { return textBeginsWith(S, "BRANCH"); }, compileBranch},
    // SEARCH variable,e1,e2
    StatementRule{'S', [](Context, Text S) { return textBeginsWith(S, "SEARCH"); }, compileSearch},
    // RDEP variable,e1,e2
    StatementRule{'R', [](Context, Text S) { return textBeginsWith(S, "RDEP"); },
                  [](CompileContext& ctx) { return compileEepromTransfer(ctx, true); }},
    // WREP variable,e1,e2
    StatementRule{'W', [](Context, Text S) { return textBeginsWith(S, "WREP"); },
                  [](CompileContext& ctx) { return compileEepromTransfer(ctx, false); }},
    // SOUND pin,e1,e2
    StatementRule{'S', [](Context, Text S) { return textBeginsWith(S, "SOUND"); }, compileSound},
    // DISPL(e1,e2)
    StatementRule{'D', [](Context, Text S) { return textBeginsWith(S, "DISPL("); }, compileDisplayRegisters},
    // DATA list
    StatementRule{'D', [](Context, Text S) { return textBeginsWith(S, "DATA"); }, compileData},
    // INCLUDE file
    StatementRule{'I', [](Context, Text S) { return textBeginsWith(S, "INCLUDE"); }, compileInclude},
    // FILL n,list
    StatementRule{'F', [](Context, Text S) { return textBeginsWith(S, "FILL"); }, compileFill},
    // PRINT [position[,width[,decimals]]];item;item…
    StatementRule{'P', [](Context, Text S) { return textBeginsWith(S, "PRINT"); }, compilePrint},
    // OFFMOVE
    StatementRule{'O', [](Context, Text S) { return textBeginsWith(S, "OFFMOVE"); }, compileOffMove},
    // ORG address
    StatementRule{'O', [](Context, Text S) { return textBeginsWith(S, "ORG"); }, compileOrg},
    // TEMPADR address
    StatementRule{'T', [](Context, Text S) { return textBeginsWith(S, "TEMPADR"); }, compileTempAdr},
    // target=expr  or  target,bit=value
    StatementRule{kAnyFirst, [](Context, Text S) { return S.find('=') != std::string_view::npos; }, compileAssignment},
    // #literal
    StatementRule{'#', [](Context, Text S) { return charAt(S, 1) == '#'; }, compileRawByte},
    // BEGIN
    StatementRule{'B', [](Context, Text S) { return S == "BEGIN"; }, compileBegin},
    // END
    StatementRule{
        'E', [](Context, Text S) { return textBeginsWith(S, "END") && (S.size() == 3 || !isWordChar(charAt(S, 4))); },
        compileEnd},
    // SAVECODE [n | name]
    StatementRule{'S', [](Context, Text S) { return textBeginsWith(S, "SAVECODE"); }, compileSaveCode},
    // target+expr, target-expr, target*expr, target/expr, target XOR|OR|AND expr
    StatementRule{kAnyFirst, [](Context, Text S) { return isShorthand(S); }, compileShorthandAssignment},
    // label
    StatementRule{kAnyFirst, [](Context, Text) { return true; },
                  [](CompileContext& ctx) { return compileLabelLine(ctx, ctx.statement.text); }},
};

static_assert(kRules.size() <= 64, "a rule set has one bit per rule");

// For every first character, the rules that may apply, one bit per rule.
const std::array<std::uint64_t, 256> kRulesByFirst = [] {
  std::array<std::uint64_t, 256> sets{};
  for (std::size_t rule = 0; rule < kRules.size(); ++rule) {
    for (unsigned ch = 0; ch < 256; ++ch) {
      if (kRules[rule].first == kAnyFirst || static_cast<std::uint8_t>(kRules[rule].first) == ch) {
        sets[ch] |= std::uint64_t{1} << rule;
      }
    }
  }
  return sets;
}();

}  // namespace

Status dispatchStatement(CompileContext& ctx) {
  const std::string_view S = ctx.statement.text.view();
  for (std::uint64_t rules = kRulesByFirst[static_cast<std::uint8_t>(charAt(S, 1))]; rules != 0; rules &= rules - 1) {
    const StatementRule& rule = kRules[static_cast<std::size_t>(std::countr_zero(rules))];
    if (rule.applies(ctx, S)) return rule.compile(ctx);
  }
  return ctx.status();
}
