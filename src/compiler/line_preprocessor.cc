#include "compiler/line_preprocessor.h"

#include <string>
#include <utility>

#include "compiler/compile_context.h"
#include "compiler/listing_writer.h"
#include "compiler/names.h"
#include "compiler/statement_compiler.h"
#include "platform/cp852.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace {

constexpr std::size_t kMaxSubstitutedLine = 200;

bool isBlankOrTab(char ch) { return ch == ' ' || ch == '\t'; }

// The position of the double quote that closes the string opened at `pos`,
// or 0 when the text ends first.
std::size_t closingQuote(std::string_view text, std::size_t pos) {
  std::size_t close = text.find('"', pos);  // 0-based search from pos + 1
  return close == std::string_view::npos ? 0 : close + 1;
}

// Whether THEN stands at 1-based `pos`; the letter test first, since every
// character of every line is asked.
bool startsThen(std::string_view line, std::size_t pos) {
  return charAt(line, pos) == 'T' && line.compare(pos - 1, 4, "THEN") == 0;
}

// Records the statement ends of the line and removes its comment. Colons
// that end a statement become backslashes, a THEN that ends one is marked
// by its lower-case first letter, and a line whose last statement runs to
// its end gets a closing backslash.
void recordStatementEnds(LineState& state) {
  ShortStr& line = state.line;
  auto& ends = state.statementEnds;
  ends.fill(0);
  int recorded = 0;
  auto record = [&](std::size_t column) {
    if (recorded < LineState::kRecordedStatements)
      ends[static_cast<std::size_t>(++recorded)] = static_cast<std::uint16_t>(column);
  };
  std::size_t pos = 1;
  while (pos <= line.size() && isBlankOrTab(charAt(line, pos))) ++pos;
  while (pos <= line.size() && pos < line.size()) {
    std::size_t p = pos;
    bool comment = false;
    while (true) {
      if (charAt(line, p) == '"') {
        std::size_t close = closingQuote(line, p);
        p = close == 0 ? line.size() : close;
        if (p >= line.size()) break;
        ++p;
        continue;
      }
      if (isCommentStart(line, p)) {
        comment = true;
        break;
      }
      if (charAt(line, p) == ':' || startsThen(line, p) || p >= line.size()) break;
      ++p;
    }
    if (comment) {
      line.resize(p - 1);
      std::size_t q = p - 1;
      bool separator = false;
      while (q >= 1) {
        char ch = charAt(line, q);
        if (ch == '\\') {
          line.erase(q - 1, 1);
          separator = true;
          break;
        }
        if (!isBlankOrTab(ch) && ch != ':') break;
        line.erase(q - 1, 1);
        --q;
      }
      if (!separator && q >= 1) record(q);
      break;
    }
    const bool last = p >= line.size();
    record(last ? p : p - 1);
    if (charAt(line, p) == ':') line[p - 1] = '\\';
    if (startsThen(line, p)) line[p - 1] = 't';
    if (last) {
      line += '\\';
      break;
    }
    pos = p + 1;
  }
  state.currentStatement = 1;
}

// No blank is left on either side of a comma, an equals sign or a
// backslash, and runs of blanks shrink to one; strings are left alone.
void normaliseBlanks(ShortStr& line) {
  std::size_t i = 1;
  while (i < line.size()) {
    char ch = charAt(line, i);
    if (ch == '"') {
      std::size_t close = closingQuote(line, i);
      if (close == 0) break;
      i = close + 1;
      continue;
    }
    if (isBlankOrTab(ch) || ch == ',' || ch == '=' || ch == '\\') {
      if (i > 1 && isBlankOrTab(charAt(line, i - 1))) {
        line.erase(i - 2, 1);
        --i;
        continue;
      }
      if (i + 1 <= line.size() && isBlankOrTab(charAt(line, i + 1))) {
        line.erase(i, 1);
        continue;
      }
    }
    ++i;
  }
}

// SYMBOL texts replace their names where a name stands as a whole word.
void substituteSymbols(CompileContext& ctx) {
  ShortStr& line = ctx.lines.line;
  const SymbolTable& symbols = ctx.names.symbols;
  for (int number = 1; number <= symbols.count; ++number) {
    const std::string_view name = symbols.names[static_cast<std::size_t>(number)];
    if (name.empty()) continue;
    ShortStr replacement = symbols.texts[static_cast<std::size_t>(number)];
    upcaseOutsideQuotes(replacement);
    std::size_t pos = 1;
    while (line.size() >= name.size() && pos + name.size() <= line.size() + 1) {
      std::size_t found = findOutsideStrings(name, line, pos);
      if (found == 0) break;
      const char before = charAt(line, found - 1);
      const char after = charAt(line, found + name.size());
      if (before == '@' || (found > 1 && isNameChar(static_cast<std::uint8_t>(before))) ||
          isNameChar(static_cast<std::uint8_t>(after))) {
        pos = found + 1;
        continue;
      }
      if (line.size() - name.size() + replacement.size() > kMaxSubstitutedLine) {
        reportError(ctx, "příliš dlouhý řádek"_cp852);
        return;
      }
      std::string edited = line.str();
      edited.replace(found - 1, name.size(), replacement.view());
      line = ShortStr(edited);
      // Going on behind the replacement keeps a text that holds its own
      // name from being substituted again and again.
      pos = found + replacement.size();
    }
  }
}

// APPEND(n),bit=v as a statement of its own is a read, bit settings and a
// write; directly following settings of the same APPEND(n) share them.
void expandAppendBits(ShortStr& text) {
  // Few lines hold the form; the others need no copy to edit.
  if (findOutsideStrings("APPEND(", text, 1) == 0) return;
  std::string line = text.str();
  std::size_t from = 1;
  while (true) {
    std::size_t start = findOutsideStrings("APPEND(", line, from);
    if (start == 0) return;
    from = start + 1;
    if (start >= 4 && line.compare(start - 4, 3, "IF ") == 0) continue;
    // One APPEND(n),bit=v form from `pos`: its pin text, bit text and end.
    auto parseForm = [&](std::size_t pos, std::string& pin, std::string& setting, std::size_t& end) {
      if (line.compare(pos - 1, 7, "APPEND(") != 0) return false;
      std::size_t close = line.find(')', pos - 1 + 7);
      if (close == std::string::npos || close + 1 >= line.size() || line[close + 1] != ',') return false;
      std::size_t equals = line.find('=', close + 2);
      if (equals == std::string::npos || equals + 1 >= line.size()) return false;
      const char value = line[equals + 1];
      if (value != '0' && value != '1') return false;
      std::string bit = line.substr(close + 2, equals - close - 2);
      if (bit.find_first_of(":\\\"") != std::string::npos) return false;
      pin = line.substr(pos - 1 + 7, close - (pos - 1 + 7));
      setting = "#B," + bit + "=" + value;
      end = equals + 3;  // 1-based position behind the value
      return true;
    };
    std::string pin, setting;
    std::size_t end = 0;
    if (!parseForm(start, pin, setting, end)) continue;
    std::string replacement = "#B=APPEND(" + pin + "):" + setting;
    while (end <= line.size() && (charAt(line, end) == ':' || charAt(line, end) == '\\')) {
      std::string nextPin, nextSetting;
      std::size_t nextEnd = 0;
      if (!parseForm(end + 1, nextPin, nextSetting, nextEnd) || nextPin != pin) break;
      replacement += ":" + nextSetting;
      end = nextEnd;
    }
    replacement += ":APPEND(" + pin + ")=#B";
    line.replace(start - 1, end - start, replacement);
    text = ShortStr(line);
    return;
  }
}

// Cuts the line into statements and compiles them in order.
void compileStatements(CompileContext& ctx) {
  StatementState& statement = ctx.statement;
  statement.numberInLine = 1;
  std::size_t pos = 1;
  while (ctx.ok() && !ctx.driver.StopAtEnd) {
    const ShortStr& line = ctx.lines.line;
    if (pos > line.size()) break;
    std::size_t p = pos;
    bool lineEnds = false;
    std::size_t end = line.size() + 1;
    while (p <= line.size()) {
      const char ch = charAt(line, p);
      if (ch == '"') {
        std::size_t close = closingQuote(line, p);
        p = close == 0 ? line.size() + 1 : close + 1;
        continue;
      }
      if (ch == ':' || ch == '\\') {
        end = p;
        break;
      }
      if (ch == '\'' || ch == '`') {
        end = p;
        lineEnds = true;
        break;
      }
      // Only T, t and the accented letters can fold to T.
      const auto byte = static_cast<std::uint8_t>(ch);
      if (p + 3 <= line.size() && (ch == 'T' || ch == 't' || (byte >= 128 && upperNoAccent(byte) == 'T')) &&
          line.view().substr(p, 3) == "HEN") {
        end = p + 4;
        break;
      }
      ++p;
    }
    statement.startColumn = static_cast<std::uint16_t>(pos);
    statement.endColumn = static_cast<std::uint16_t>(end);
    compileStatement(ctx, line.substr(pos - 1, end - pos));
    if (lineEnds) break;
    std::size_t next = ctx.statement.endColumn;
    const char separator = charAt(ctx.lines.line, next);
    if (separator == ':' || separator == '\\') ++next;
    // A statement compiler that left its end behind its start would loop.
    pos = next > pos ? next : pos + 1;
  }
}

// Steps 2 to 11 for one line.
void preprocess(CompileContext& ctx, ShortStr line) {
  DriverState& driver = ctx.driver;
  ++driver.SourceLine;
  if (!driver.PrePass && ctx.names.sections.inside(driver.SourceLine)) return;
  LineState& state = ctx.lines;
  upcaseOutsideQuotes(line);
  state.line = std::move(line);
  recordStatementEnds(state);
  ctx.code.trace.lineStart = true;
  ShortStr& text = state.line;
  std::size_t first = 0;
  while (first < text.size() && isBlankOrTab(text[first])) ++first;
  text.erase(0, first);
  normaliseBlanks(text);
  substituteSymbols(ctx);
  if (!ctx.ok()) return;
  expandAppendBits(text);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\t') text[i] = ' ';
  }
  if (driver.StopAtEnd || text.empty()) return;
  compileStatements(ctx);
}

}  // namespace

std::size_t findOutsideStrings(std::string_view pattern, std::string_view text, std::size_t pos) {
  if (pattern.empty()) return 0;
  while (pos >= 1 && pos + pattern.size() <= text.size() + 1) {
    if (text[pos - 1] == '"') {
      std::size_t close = closingQuote(text, pos);
      if (close == 0) return 0;
      pos = close + 1;
      continue;
    }
    if (text[pos - 1] == pattern[0] && text.substr(pos - 1, pattern.size()) == pattern) return pos;
    ++pos;
  }
  return 0;
}

bool isCommentStart(std::string_view text, std::size_t pos) {
  const char ch = charAt(text, pos);
  if (ch == '\'' || ch == '`') return true;
  return ch == 'R' && pos + 2 <= text.size() && text.substr(pos - 1, 3) == "REM";
}

void preprocessAndCompileLine(CompileContext& ctx, std::string_view line) {
  bool pending = true;
  LineState& state = ctx.lines;
  while (ctx.ok() && (pending || state.deepestInclude() > 0)) {
    if (int slot = state.deepestInclude(); slot > 0) {
      IncludeSlot& include = state.includes[static_cast<std::size_t>(slot)];
      if (include.next >= include.lines.size()) {
        writeListingLine(ctx, (ShortStr("     end ") + include.name.view()).view());
        ctx.statement.PreviousStatement.clear();
        include = IncludeSlot{};
        continue;
      }
      ShortStr next = include.lines[include.next++];
      preprocess(ctx, next);
    } else {
      pending = false;
      preprocess(ctx, ShortStr(line));
    }
  }
}

void openInclude(CompileContext& ctx, const ShortStr& statement) {
  LineState& state = ctx.lines;
  int slot = 1;
  while (slot <= LineState::kIncludeSlots && !state.includes[static_cast<std::size_t>(slot)].name.empty()) ++slot;
  if (slot > LineState::kIncludeSlots) {
    reportError(ctx, "max. 4 úrovně vložení souboru"_cp852);
    return;
  }
  const ShortStr written = statement.substr(8, 12);
  if (slot == 1) state.includeColumn = state.currentEnd();
  ShortStr name = written;
  if (name.find('.') == std::string::npos) name = ShortStr((name + ".TVX").view().substr(0, 12));
  std::optional<std::string> bytes;
  if (!name.empty()) bytes = ctx.files.read(name);
  if (!bytes) {
    reportError(ctx, (ShortStr("soubor ") + written.view() + " nenalezen").view());
    return;
  }
  IncludeSlot& include = state.includes[static_cast<std::size_t>(slot)];
  include.name = name;
  include.lines = readTextLines(*bytes);
  include.next = 0;
  writeListingLine(ctx, state.line);
}
