/*
 * Turns label lines, "@" or SYMBOL definitions and character substitutions into entries of the
 * tables in ctx.names; a definition without a value emits code or a reference instead. Labels and
 * constants share one name table, told apart by the low two type bits, while variables and text
 * symbols have tables of their own. A new name is therefore looked up in several tables before it
 * is entered. Text positions handed to the evaluator are 1-based, while string_view indexes are
 * 0-based, so many lines convert by one.
 */
#include "compiler/definitions.h"

#include "compiler/compile_context.h"
#include "compiler/expr/constants.h"
#include "compiler/expr/operand_encoder.h"
#include "compiler/names/instruction_table.h"
#include "compiler/names/names.h"
#include "compiler/shared/emitter.h"
#include "compiler/statement_compiler.h"
#include "platform/cp852.h"

namespace {

ShortStr occupied(std::string_view name) { return ShortStr("jméno "_cp852) + name + " obsazeno"; }

// The statement that follows the current one in its line, from its first
// character.
std::string_view nextStatement(const CompileContext& ctx) {
  // endColumn is a 1-based column, so removing that many characters also drops the character
  // standing at it. An endColumn past the line yields an empty view, which matches no keyword.
  std::string_view line = ctx.lines.line.view();
  std::size_t from = ctx.statement.endColumn;
  if (from > line.size()) return {};
  line.remove_prefix(from);
  while (!line.empty() && (line[0] == ' ' || line[0] == '\\' || line[0] == ':')) line.remove_prefix(1);
  return line;
}

// The operand's kind decides what is emitted: a byte, a word, or, for a name not known yet, a
// reference made from the whole text from `start` on. A missing or malformed operand is an error.
Status defineInlineData(CompileContext& ctx, std::string_view S, std::size_t start) {
  std::size_t pos = start;
  OperandKind kind = kMissing;
  std::uint16_t value = EvalConstOperand(ctx, S, pos, kind);
  switch (kind) {
    case kByte:
      return EmitCode(ctx, static_cast<std::uint8_t>(value));
    case kWord:
      return EmitWord(ctx, value);
    case kUnknownName:
      return EmitForwardRef(ctx, textFrom(S, start));
    default:
      return reportError(ctx, "chybná definice"_cp852);
  }
}

// Enters a new name with type 0, the mark of a constant, or overwrites the value of an existing
// entry. The caller has already refused names whose low type bits are set, so a label's value is
// not overwritten here, but a constant may be defined again.
Status defineConstant(CompileContext& ctx, std::string_view name, std::uint16_t value) {
  NameTable& table = ctx.names.names;
  int index = table.find(name);
  if (index < 0) {
    // Constants share the table with the labels and stop at the same bound.
    if (table.nextFree >= NameTable::kCapacity) return reportError(ctx, "mávěští vyčerpána"_cp852);
    index = table.nextFree++;
    table.entries[static_cast<std::size_t>(index)].name = name;
    table.entries[static_cast<std::size_t>(index)].type = 0;
  }
  table.entries[static_cast<std::size_t>(index)].value = value;
  return ctx.status();
}

// "@NAME=#" and "@NAME=#n"; `pos` is just behind the "#".
Status defineVariable(CompileContext& ctx, std::string_view S, std::string_view name, std::size_t pos) {
  ctx.statement.AutoDefineVariables = false;
  VariableTable& variables = ctx.names.variables;
  // Nothing behind the "#": the table's own lookup picks the slot. The caller has made sure the
  // name is not a variable yet, so the lookup does not land on a named slot; a result of kCount or
  // more means the table is full.
  if (pos > S.size()) {
    int free = variables.find(name);
    if (free >= VariableTable::kCount) return reportError(ctx, "proměnné jsou vyčerpány"_cp852);
    if (name.size() > VariableTable::kNameLength) return reportError(ctx, "dlouhé jméno"_cp852);
    variables.define(free, name);
    return ctx.status();
  }
  OperandKind kind = kMissing;
  std::uint16_t n = EvalConstOperand(ctx, S, pos, kind);
  if (kind != kByte && kind != kWord) return reportError(ctx, "chybné pořadí proměnné (\"#\" nebo \"#X\""_cp852);
  // A slot named "*" counts as free and may be given a real name; a slot with another name is
  // refused.
  if (variables.isNamed(n) && variables.name(n) != "*") return reportError(ctx, "pozice obsazena"_cp852);
  if (name.size() > VariableTable::kNameLength) return reportError(ctx, "dlouhé jméno"_cp852);
  if (n >= VariableTable::kCount) return reportError(ctx, "var=#8..#23"_cp852);
  variables.define(n, name);
  return checkLeftover(ctx, pos);
}

Status defineTextSymbol(CompileContext& ctx, std::string_view name, std::string_view text) {
  SymbolTable& symbols = ctx.names.symbols;
  // Each text costs its length plus one in the pool, so a text of 5 characters needs 6.
  if (symbols.count == SymbolTable::kCapacity || symbols.poolUsed + text.size() + 1 > SymbolTable::kPoolSize) {
    return reportError(ctx, "plný zásobník textů"_cp852);
  }
  // The count is raised before it is used as the index, so entries start at 1; find can then
  // return 0 for a name that is not a symbol.
  ++symbols.count;
  symbols.names[static_cast<std::size_t>(symbols.count)] = name.substr(0, SymbolTable::kNameLength);
  symbols.texts[static_cast<std::size_t>(symbols.count)] = text;
  symbols.poolUsed += text.size() + 1;
  return ctx.status();
}

}  // namespace

Status compileLabelLine(CompileContext& ctx, const ShortStr& statement) {
  std::string_view S = statement.view();
  if (ctx.statement.numberInLine != 1) {
    // The message quotes the statement from its first blank on, or the whole statement when it has
    // none.
    std::size_t blank = S.find(' ');
    std::string_view text = blank == std::string_view::npos ? S : S.substr(blank);
    return reportError(ctx, (ShortStr("\"") + text + "\"=znak(y) bez významu"_cp852).view());
  }
  if (S.find(' ') != std::string_view::npos) return reportError(ctx, "chybí \":\""_cp852);
  // A label may not share its name with a variable; this must be tested before DefineLabel enters
  // it.
  if (ctx.names.variables.isNamed(ctx.names.variables.find(S))) return reportError(ctx, occupied(S).view());
  if (ShortStr error = checkLabelName(S); !error.empty()) return reportError(ctx, error.view());
  if (Status defined = DefineLabel(ctx, S); !defined) return defined;
  ctx.statement.pendingListingLabel = S.substr(0, NameTable::kNameLength);
  std::string_view next = nextStatement(ctx);
  if (textBeginsWith(next, "DATA") || textBeginsWith(next, "FILL")) {
    // A label directly in front of DATA or FILL gets bit 0 cleared and bit 1 set, so type 1
    // becomes 2. This relies on lastLabel still pointing to the label just defined, so it has to
    // follow DefineLabel.
    NameEntry& entry = ctx.names.names.entries[static_cast<std::size_t>(ctx.names.names.lastLabel)];
    entry.type = static_cast<std::uint8_t>((entry.type & ~1) | 2);
  }
  return ctx.status();
}

// Handles "@NAME=value" and "SYMBOL NAME=value". The name is checked against every table first,
// then the value's form picks the kind: a number makes a constant, "#" a variable, and quoted text
// or a list with a comma a text symbol.
Status compileDefinition(CompileContext& ctx, const ShortStr& statement) {
  std::string_view S = statement.view();
  const std::size_t nameStart = S[0] == '@' ? 2 : 8;  // "SYMBOL" and one separator
  const std::size_t equals = S.find('=');
  if (equals == std::string_view::npos || equals + 1 == S.size()) return defineInlineData(ctx, S, nameStart);

  // With "@AB=5", nameStart is 2 and equals is 3, giving "AB". In "SYMBOL=5" the "=" at index 6
  // comes before the name could start at 7; the test keeps the subtraction from wrapping and
  // leaves the name empty, which is refused below.
  std::string_view name = nameStart - 1 <= equals ? S.substr(nameStart - 1, equals - (nameStart - 1)) : "";
  while (!name.empty() && name[0] == ' ') name.remove_prefix(1);
  if (name.empty()) return reportError(ctx, "chybná definice"_cp852);
  if (ShortStr error = checkLabelName(name); !error.empty()) return reportError(ctx, error.view());
  NameTables& tables = ctx.names;
  if (tables.symbols.find(name) != 0) return reportError(ctx, occupied(name).view());
  std::size_t formPos = 1;
  if (ctx.table.findTargetForm(name, formPos) != InstructionTable::kTargetEnd) {
    return reportError(ctx, "jméno nelze požít"_cp852);
  }
  // Only entries with a low type bit set block the name; a constant has type 0 and passes, so that
  // it can be given a new value.
  int entry = tables.names.find(name);
  if (tables.variables.isNamed(tables.variables.find(name)) ||
      (entry >= 0 && (tables.names.entries[static_cast<std::size_t>(entry)].type & 3) != 0)) {
    return reportError(ctx, occupied(name).view());
  }
  if (name.size() > NameTable::kNameLength) return reportError(ctx, "dlouhé jméno"_cp852);

  const std::size_t valuePos = equals + 2;  // 1-based, behind the "="
  std::size_t pos = valuePos;
  OperandKind kind = kMissing;
  std::uint16_t value = EvalConstOperand(ctx, S, pos, kind);
  if (kind == kByte || kind == kWord) {
    if (Status defined = defineConstant(ctx, name, value); !defined) return defined;
    return checkLeftover(ctx, pos);
  }
  const char first = S[valuePos - 1];
  if (first == '#') return defineVariable(ctx, S, name, valuePos + 1);
  if (first == '"') {
    // Searching from the end keeps quotes inside the text. If the last quote is the opening one,
    // the text was not closed. For @A="HI" valuePos is 4 and closing is 6, so two characters are
    // taken from index 4: HI.
    std::size_t closing = S.rfind('"');
    if (closing == valuePos - 1) return reportError(ctx, "schází \""_cp852);
    return defineTextSymbol(ctx, name, S.substr(valuePos, closing - valuePos));
  }
  std::string_view text = S.substr(valuePos - 1);
  if (text.find(',') == std::string_view::npos) return reportError(ctx, "chybná definice"_cp852);
  return defineTextSymbol(ctx, name, text);
}

// Accepts one or two characters between quotes, then "=" and a code that must fit a byte. The
// position of the "=" tells the two forms apart: 4 for one character, 5 for two.
Status compileCharSubstitution(CompileContext& ctx, const ShortStr& statement) {
  std::string_view S = statement.view();
  CharSubstitutions& table = ctx.names.substitutions;
  if (table.count == CharSubstitutions::kCapacity) return reportError(ctx, "tab. znaků obsazena (max.20)"_cp852);
  std::size_t equals = 0;  // 1-based position of the "="
  if (textFrom(S, 3).starts_with("\"=")) {
    equals = 4;
  } else if (textFrom(S, 4).starts_with("\"=")) {
    equals = 5;
  }
  std::size_t pos = equals + 1;
  OperandKind kind = kMissing;
  std::uint16_t code = equals == 0 ? 0 : EvalConstOperand(ctx, S, pos, kind);
  // When neither form matched, nothing was evaluated and kind is still kMissing, so this one test
  // also catches a malformed statement.
  if (kind != kByte) return reportError(ctx, "chybná náhrada znaku (\"znak\"=kód)"_cp852);
  CharSubstitution& entry = table.entries[static_cast<std::size_t>(table.count)];
  entry.first = static_cast<std::uint8_t>(S[1]);
  entry.second = equals == 5 ? static_cast<std::uint8_t>(S[2]) : ' ';
  entry.code = static_cast<std::uint8_t>(code);
  const int index = table.count++;
  // Two-character entries go first, or the one-character entry for their
  // first letter would always win. The table is only sorted once it holds
  // three entries: programs written for the module rely on how two entries
  // stand as they were defined.
  if (index < 2) return ctx.status();
  // Exchanges bring each two-character entry ahead of the one-character ones but do not keep the
  // order among the latter: A, B, CD becomes CD, B, A.
  for (int i = 0; i <= index; ++i) {
    for (int j = i + 1; j <= index; ++j) {
      if (!table.entries[i].twoCharacters() && table.entries[j].twoCharacters()) {
        std::swap(table.entries[i], table.entries[j]);
      }
    }
  }
  return ctx.status();
}
