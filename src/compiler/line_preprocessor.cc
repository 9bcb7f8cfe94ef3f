#include "compiler/line_preprocessor.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "compiler/compile_context.h"
#include "compiler/directives.h"
#include "compiler/names/names.h"
#include "compiler/shared/listing_writer.h"
#include "compiler/statement_compiler.h"
#include "platform/cp852.h"
#include "platform/file_lines.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

constexpr std::size_t kMaxSubstitutedLine = 200;

bool isBlankOrTab(char ch) { return ch == ' ' || ch == '\t'; }

char folded(char ch) { return static_cast<char>(upperNoAccent(static_cast<std::uint8_t>(ch))); }

// The characters at which each scan of a line has a closer look; all
// others it passes at once. The fold scan looks at folded characters and
// blank normalisation at the line's own; the statement split looks for
// folded characters too, but its marks stand at every character that folds
// to one of them, so that it need not fold what it passes.
enum ScanMark : std::uint8_t { kFoldScan = 1, kSplitScan = 2, kBlankScan = 4, kBlankStart = 8 };

const std::array<std::uint8_t, 256> kScanMarks = [] {
  std::array<std::uint8_t, 256> marks{};
  auto mark = [&](std::string_view chars, ScanMark scan) {
    for (char ch : chars) marks[static_cast<std::uint8_t>(ch)] |= scan;
  };
  mark("\"'`:RT(", kFoldScan);
  mark("\" \t,=\\", kBlankScan);
  mark("\" \t", kBlankStart);
  constexpr std::string_view kSplitChars = "\"'`:\\T";
  for (unsigned code = 0; code < 256; ++code) {
    if (kSplitChars.find(static_cast<char>(upperNoAccent(static_cast<std::uint8_t>(code)))) != std::string_view::npos)
      marks[code] |= kSplitScan;
  }
  return marks;
}();

bool marked(char ch, ScanMark scan) { return (kScanMarks[static_cast<std::uint8_t>(ch)] & scan) != 0; }

// Why the scan of one statement stopped.
enum class ScanStop { Colon, Then, LineEnd, Comment };

// What the fold walk saw of a line.
struct FoldedLine {
  std::size_t leading = 0;  // the blanks and TABs the line begins with
  bool appendForm = false;  // an APPEND( stands outside strings
};

// The statement ends recorded for one line.
struct EndRecorder {
  LineState& state;
  int recorded = 0;
  void record(std::size_t column) {
    if (recorded < LineState::kRecordedStatements) {
      state.statementEnds[static_cast<std::size_t>(++recorded)] = static_cast<std::uint16_t>(column);
    }
  }
};

// Scans one statement from index `p`, folding what it passes, up to what
// ends it; p is left on that character (the line's last one at its end).
ScanStop scanStatement(LineState& state, std::size_t& p, FoldedLine& seen) {
  char* chars = &state.line[0];
  const std::size_t size = state.line.size();
  const std::string_view text(chars, size);
  while (true) {
    const char ch = folded(chars[p]);
    chars[p] = ch;
    if (marked(ch, kFoldScan)) {
      if (ch == '"') {
        state.upperCase = false;
        // Index p is position p + 1; the closing quote's position is the
        // index behind it.
        const std::size_t close = closingQuoteAt(text, p + 1);
        if (close == 0 || close >= size) {
          p = size - 1;
          return ScanStop::LineEnd;
        }
        p = close;
        continue;
      }
      if (ch == '\'' || ch == '`' ||
          (ch == 'R' && p + 2 < size && folded(chars[p + 1]) == 'E' && folded(chars[p + 2]) == 'M')) {
        return ScanStop::Comment;
      }
      if (ch == ':') return ScanStop::Colon;
      // The letters before are folded already.
      if (ch == '(' && p >= 6 && text.substr(p - 6, 6) == "APPEND") seen.appendForm = true;
      if (ch == 'T' && p + 3 < size && folded(chars[p + 1]) == 'H' && folded(chars[p + 2]) == 'E' &&
          folded(chars[p + 3]) == 'N') {
        return ScanStop::Then;
      }
    }
    if (p + 1 >= size) return ScanStop::LineEnd;
    ++p;
  }
}

// The comment from index `p` goes, and with it the blanks, TABs and colons
// in front of it; a backslash there is taken as the statement's separator,
// otherwise the statement ends where the kept text does.
void dropComment(LineState& state, std::size_t p, EndRecorder& ends) {
  ShortStr& line = state.line;
  std::size_t kept = p;
  bool separator = false;
  while (kept >= 1) {
    const char ch = line[kept - 1];
    if (ch == '\\') {
      --kept;
      separator = true;
      break;
    }
    if (!isBlankOrTab(ch) && ch != ':') break;
    --kept;
  }
  line.resize(kept);
  if (!separator && kept >= 1) ends.record(kept);
}

// Folds the line to upper case outside double quotes, records its statement
// ends and removes its comment, in one walk: every character is folded when
// the scan reaches it, and the characters behind a comment are dropped
// unfolded. Colons that end a statement become backslashes, a THEN that ends
// one is marked by its lower-case first letter, and a line whose last
// statement runs to its end gets a closing backslash. The line counts as
// upper case unless a THEN was marked or a string begun.
FoldedLine foldAndRecordStatementEnds(LineState& state) {
  ShortStr& line = state.line;
  state.statementEnds.fill(0);
  state.currentStatement = 1;
  state.upperCase = true;
  EndRecorder ends{state};
  FoldedLine seen;
  const std::size_t size = line.size();
  if (size == 0) return seen;
  std::size_t start = 0;
  while (start < size && isBlankOrTab(line[start])) ++start;
  seen.leading = start;
  // One statement per round, from index `start`; the last character of the
  // line never begins one.
  while (start + 1 < size) {
    std::size_t p = start;
    const ScanStop stop = scanStatement(state, p, seen);
    if (stop == ScanStop::Comment) {
      dropComment(state, p, ends);
      return seen;
    }
    const bool last = p + 1 >= size;
    ends.record(last ? p + 1 : p);
    if (line[p] == ':') {
      line[p] = '\\';
    } else if (stop == ScanStop::Then) {
      line[p] = 't';
      state.upperCase = false;
    }
    if (last) {
      line += '\\';
      return seen;
    }
    start = p + 1;
  }
  // A last character that no statement scan reached stands outside strings.
  if (start + 1 == size) line[start] = folded(line[start]);
  return seen;
}

// Drops the `leading` blanks and TABs at the start of the line; then no
// blank is left on either side of a comma, an equals sign or a backslash,
// and runs of blanks shrink to their first. Strings are left alone, and so
// is the last character and whatever follows a quote that is not closed.
// The line is compacted in place.
void normaliseBlanks(ShortStr& line, std::size_t leading) {
  const std::size_t size = line.size();
  if (leading >= size) {
    line.clear();
    return;
  }
  char* chars = &line[0];
  const std::string_view text(chars, size);
  // Up to the first blank, TAB or quote the line only moves by `leading`;
  // the walk starts there, or at the comma, equals sign or backslash in
  // front of it, since the blanks behind one of those go too.
  std::size_t read = leading;
  while (read < size && !marked(chars[read], kBlankStart)) ++read;
  if (read > leading && marked(chars[read - 1], kBlankScan)) --read;
  std::size_t write = read - leading;
  if (leading > 0) std::memmove(chars, chars + leading, write);
  while (read + 1 < size) {
    const char ch = chars[read];
    if (!marked(ch, kBlankScan)) {
      chars[write++] = ch;
      ++read;
      continue;
    }
    if (ch == '"') {
      const std::size_t close = closingQuoteAt(text, read + 1);
      if (close == 0) break;
      while (read < close) chars[write++] = chars[read++];
      continue;
    }
    // A blank, a TAB, a comma, an equals sign or a backslash.
    while (write > 0 && isBlankOrTab(chars[write - 1])) --write;
    chars[write++] = ch;
    ++read;
    while (read < size && isBlankOrTab(chars[read])) ++read;
  }
  // The rest stays as it is; it moves only when blanks went in front of it.
  if (write != read) std::memmove(chars + write, chars + read, size - read);
  line.resize(write + (size - read));
}

// SYMBOL texts replace their names where a name stands as a whole word;
// `substituted` tells whether any did.
Status substituteSymbols(CompileContext& ctx, bool& substituted) {
  ShortStr& line = ctx.lines.line;
  const SymbolTable& symbols = ctx.names.symbols;
  substituted = false;
  for (int number = 1; number <= symbols.count; ++number) {
    const std::string_view name = symbols.names[static_cast<std::size_t>(number)];
    if (name.empty()) continue;
    // Folded when the name is first found: most lines hold no symbol.
    ShortStr replacement;
    bool folded = false;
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
      if (!folded) {
        replacement = symbols.texts[static_cast<std::size_t>(number)];
        upcaseOutsideQuotes(replacement);
        folded = true;
        if (replacement.find('"') != std::string::npos) ctx.lines.upperCase = false;
      }
      if (line.size() - name.size() + replacement.size() > kMaxSubstitutedLine) {
        return reportError(ctx, "příliš dlouhý řádek"_cp852);
      }
      line.erase(found - 1, name.size());
      line.insert(found - 1, replacement.view());
      substituted = true;
      // Going on behind the replacement keeps a text that holds its own
      // name from being substituted again and again.
      pos = found + replacement.size();
    }
  }
  return ctx.status();
}

// APPEND(n),bit=v as a statement of its own is a read, bit settings and a
// write; directly following settings of the same APPEND(n) share them. Few
// lines hold the form: the caller passes only those that may.
void expandAppendBits(ShortStr& text) {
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

// Where the statement from 1-based `pos` ends: the position of the colon,
// backslash, apostrophe or back quote behind it (`lineEnds` set for the two
// comment signs), the position behind its THEN in any case, or the position
// behind the line. Strings are jumped over.
std::size_t statementEnd(std::string_view line, std::size_t pos, bool& lineEnds) {
  const std::size_t size = line.size();
  for (std::size_t i = pos - 1; i < size; ++i) {
    const char ch = line[i];
    if (!marked(ch, kSplitScan)) continue;
    switch (ch) {
      case '"': {
        const std::size_t close = closingQuoteAt(line, i + 1);
        if (close == 0) return size + 1;
        i = close - 1;
        continue;
      }
      case ':':
      case '\\':
        return i + 1;
      case '\'':
      case '`':
        lineEnds = true;
        return i + 1;
      default:
        break;
    }
    if (i + 4 <= size && folded(ch) == 'T' && line.substr(i + 1, 3) == "HEN") return i + 5;
  }
  return size + 1;
}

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

// The statement from 1-based `pos` up to `end`. A THEN in it ends it; a THEN
// that ends a statement gets its capital back, now that the line's edits
// that had to step around it are done.
StatementRecord cutStatement(ShortStr& line, std::size_t pos, std::size_t end) {
  StatementRecord record;
  record.startColumn = static_cast<std::uint16_t>(pos);
  record.endColumn = static_cast<std::uint16_t>(end);
  std::string_view text = line.view().substr(pos - 1, end - pos);
  record.empty = text.empty();
  if (record.empty) return record;
  record.separated = charAt(line, end) == '\\';
  if (text.size() > 4) {
    if (std::size_t then = findThen(text); then != std::string_view::npos) {
      if (text[then] == 't') {
        line[pos - 1 + then] = 'T';
        record.separated = true;
      }
      text = text.substr(0, then + 4);
      record.endColumn = static_cast<std::uint16_t>(pos + then + 4);
    }
  }
  std::size_t lead = 0;
  while (lead < text.size() && isStatementLead(text[lead]) && record.startColumn < record.endColumn) {
    ++lead;
    ++record.startColumn;
  }
  text.remove_prefix(lead);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  record.text = text;
  return record;
}

// Cuts the line into statements and compiles them in order.
Status compileStatements(CompileContext& ctx) {
  StatementState& statement = ctx.statement;
  statement.numberInLine = 1;
  std::size_t pos = 1;
  while (!ctx.driver.StopAtEnd) {
    // Taken again for every statement: PRINT may insert into the line.
    ShortStr& line = ctx.lines.line;
    if (pos > line.size()) break;
    bool lineEnds = false;
    const std::size_t end = statementEnd(line, pos, lineEnds);
    if (!compileStatement(ctx, cutStatement(line, pos, end))) return Status::failure();
    if (lineEnds) break;
    std::size_t next = ctx.statement.endColumn;
    const char separator = charAt(line, next);
    if (separator == ':' || separator == '\\') ++next;
    // A statement compiler that left its end behind its start would loop.
    pos = next > pos ? next : pos + 1;
  }
  return ctx.status();
}

// The first free include slot.
Status freeIncludeSlot(CompileContext& ctx, int& slot) {
  const LineState& state = ctx.lines;
  slot = 1;
  while (slot <= LineState::kIncludeSlots && !state.includes[static_cast<std::size_t>(slot)].name.empty()) ++slot;
  if (slot <= LineState::kIncludeSlots) return ctx.status();
  return reportError(ctx, "max. 4 úrovně vložení souboru"_cp852);
}

// Opens the file that an INCLUDE writes as `written`; `name` is the name it
// was opened by.
Status openIncluded(CompileContext& ctx, const ShortStr& written, ShortStr& name, std::unique_ptr<FileReader>& reader) {
  name = written;
  if (name.find('.') == std::string::npos) name = ShortStr((name + ".TVX").view().substr(0, 12));
  // Opening never waits: a FIFO or a device is refused like a missing file.
  ReadResult opened;
  reader = ctx.files.open(name, opened);
  if (!reader) return reportError(ctx, (ShortStr("soubor ") + written.view() + " nenalezen").view());
  ctx.sources.addIncluded(name);
  return ctx.status();
}

// The include that a dropped line opened in the pre-pass: without its lines
// the code run would count fewer lines than the pre-pass did, and the
// sections recorded behind it would no longer stand where their lines are.
Status openDroppedInclude(CompileContext& ctx, const SectionInclude& recorded) {
  LineState& state = ctx.lines;
  int slot = 0;
  if (!freeIncludeSlot(ctx, slot)) return Status::failure();
  if (slot == 1) state.includeColumn = recorded.column;
  ShortStr name;
  std::unique_ptr<FileReader> reader;
  if (!openIncluded(ctx, recorded.written, name, reader)) return Status::failure();
  IncludeSlot& include = state.includes[static_cast<std::size_t>(slot)];
  include.name = name;
  include.lines = std::make_unique<FileLineReader>(std::move(reader));
  include.dropped = true;
  return ctx.status();
}

// The line in the context's LineState, from its count to its statements: a
// line inside a dropped section only opens its INCLUDE; any other is folded,
// its blanks normalised, its symbols substituted, its APPEND bits expanded
// and its TABs made blanks, and then its statements are compiled.
Status preprocess(CompileContext& ctx) {
  DriverState& driver = ctx.driver;
  ++driver.SourceLine;
  if (!driver.PrePass && ctx.names.sections.inside(driver.SourceLine)) {
    if (const SectionInclude* include = ctx.names.sections.includeAt(driver.SourceLine)) {
      return openDroppedInclude(ctx, *include);
    }
    return ctx.status();
  }
  LineState& state = ctx.lines;
  ShortStr& text = state.line;
  const FoldedLine seen = foldAndRecordStatementEnds(state);
  ctx.code.trace.lineStart = true;
  normaliseBlanks(text, seen.leading);
  bool substituted = false;
  if (!substituteSymbols(ctx, substituted)) return Status::failure();
  // Blank normalisation never joins an APPEND to its parenthesis; a SYMBOL
  // text may bring one in.
  if (seen.appendForm || substituted) expandAppendBits(text);
  for (std::size_t tab = text.view().find('\t'); tab != std::string_view::npos; tab = text.view().find('\t', tab + 1)) {
    text[tab] = ' ';
  }
  if (driver.StopAtEnd || text.empty()) return ctx.status();
  return compileStatements(ctx);
}

}  // namespace

std::size_t findOutsideStrings(std::string_view pattern, std::string_view text, std::size_t pos) {
  if (pattern.empty()) return 0;
  while (pos >= 1 && pos + pattern.size() <= text.size() + 1) {
    if (text[pos - 1] == '"') {
      const std::size_t close = closingQuoteAt(text, pos);
      if (close == 0) return 0;
      pos = close + 1;
      continue;
    }
    if (text[pos - 1] == pattern[0] && text.substr(pos - 1, pattern.size()) == pattern) return pos;
    ++pos;
  }
  return 0;
}

Status preprocessAndCompileLine(CompileContext& ctx) {
  bool pending = true;
  LineState& state = ctx.lines;
  while (ctx.ok() && (pending || state.deepestInclude() > 0)) {
    if (int slot = state.deepestInclude(); slot > 0) {
      IncludeSlot& include = state.includes[static_cast<std::size_t>(slot)];
      // Read straight into the line, which keeps its buffer; an error
      // reported from here names the file and closes it.
      switch (include.lines->next(state.line)) {
        case FileLineReader::Status::kLine:
          break;
        case FileLineReader::Status::kEnd:
          if (!include.dropped) {
            writeListingLine(ctx, (ShortStr("     end ") + include.name.view()).view());
            ctx.statement.PreviousStatement.clear();
          }
          include = IncludeSlot{};
          continue;
        case FileLineReader::Status::kTooLong:
          return reportError(ctx, "příliš dlouhý řádek"_cp852);
        case FileLineReader::Status::kFailed:
          return reportError(ctx, "chyba při čtení souboru"_cp852);
      }
      char* chars = state.line.empty() ? nullptr : &state.line[0];
      std::transform(chars, chars + state.line.size(), chars, controlToBlank);
    } else {
      pending = false;
    }
    if (!preprocess(ctx)) return Status::failure();
  }
  return ctx.status();
}

Status openInclude(CompileContext& ctx, const ShortStr& statement) {
  LineState& state = ctx.lines;
  int slot = 0;
  if (!freeIncludeSlot(ctx, slot)) return Status::failure();
  const ShortStr written = statement.substr(8, 12);
  const std::uint16_t column = state.currentEnd();
  if (slot == 1) state.includeColumn = column;
  ShortStr name;
  std::unique_ptr<FileReader> reader;
  if (!openIncluded(ctx, written, name, reader)) return Status::failure();
  // A dump requested before the INCLUDE may name the file.
  if (!checkSaveCodeTarget(ctx)) return Status::failure();
  IncludeSlot& include = state.includes[static_cast<std::size_t>(slot)];
  include.name = name;
  include.lines = std::make_unique<FileLineReader>(std::move(reader));
  writeListingLine(ctx, state.line);
  if (ctx.driver.PrePass && ctx.driver.InSection) {
    ctx.names.sections.includes.push_back(SectionInclude{ctx.driver.SourceLine, written, column});
  }
  return ctx.status();
}
