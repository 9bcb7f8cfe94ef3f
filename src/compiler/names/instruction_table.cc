/*
 * Parses constant text lists into forms and finds which form's name stands in a piece of source
 * text. The constructor enters each form's number as a bit under its name's first character. The
 * find methods take the set for the text's character, walk its bits from the lowest up and compare
 * names in place. The first hit wins, so list order decides between names that begin alike, and a
 * miss gives the number of the closing empty entry.
 */
#include "compiler/names/instruction_table.h"

#include <bit>

namespace {

// clang-format off
constexpr std::string_view kStatementForms[] = {
    "GOTO,1,a",  "GOSUB,2,a", "RETURN,43", "RET,43",    "KEYGOTO,6,a",
    "CLS,48,1,14", "PAUSE,13,t", "SLEEP,20,t", "PUSH#B,44", "POP#A,46",
    "EX#AB,52",  "SUB#AB,22", "NOT#B,51",  "INC#B,54",  "DEC#B,55",
    "RECV,117,p[7],d[0],53",  "RECB,118,p[7],d[0]]",    "REC,116,p[7],d[0],53",
    "NOP,0",
};

// "TRIS(" has to stay ahead of "TRIS": matching is by prefix, so the shorter name would also
// accept "TRIS(3)" and leave the bracket unread.
constexpr std::string_view kTargetForms[] = {
    "SEC,29",        "MIN,30",          "READP,35",     "PORT,32",
    "B(,122,r,c",    "W(,123,r,c",      "PULSOUT(,8,p", "TRIS(,34,p+64,r,c",
    "OUT(,34,p+96,r,c", "RND,31",       "TRIS,58",      "APPEND(,34,p,r,c",
    "LO(,v*2+144",   "HI(,v*2+145",     "PWM(,45,p,i[4]", "DISPL,3",
    "WRDI,14",
};

constexpr std::string_view kSourceForms[] = {
    "SEC,27",          "MIN,28",          "PORT,33",          "TRIS,59",
    "RND,31",          "B(,120,r,c",      "W(,121,r,c",       "MEMSUM(,10,e",
    "APPEND(,34,p+128,r,c", "POS(,34,p+192,r,c", "AD(,34,p+192,r,c", "READP(,34,p+160,r,c",
    "READP,35",        "PULSIN(,36,j,p,i[0]", "ISIZE(,38,p,i[0]", "CSIZE(,39,p,i[0]",
    "RSIZE(,40,p,i[0]", "PIN(,56,j,p,i[0]", "FREQ(,12,p,i[6]",  "LO(,50,v*2+48",
    "HI(,50,v*2+49",
};

constexpr std::string_view kKeywords[] = {
    "PULSOUT,", "TRIS(,",   "OUT(,",  "PWM(,",    "DISPL,",  "WRDI,",   "DATA,",
    "FILL,",    "IF,",      "THEN,",  "TOVAK,",   "PAUSE,",  "PRINT,",  "SERIN,",
    "SEROUT,",  "BRANCH,",  "SEARCH,", "RDEP,",   "WREP,",   "SOUND,",  "INCLUDE,",
    "REM,",     "OFFMOVE,", "SYMBOL,", "ORG,",    "TEMPADR,", "BEGIN,", "END,",
    "AND,",     "OR,",      "XOR,",   "NOT,",     "MOD,",    "SENDB,",  "SENDV,",
    "SAVECODE,",
};
// clang-format on

static_assert(std::size(kStatementForms) == InstructionTable::kStatementEnd - 1);
// Each form array has one element more than its list fills. That last element keeps an empty
// entry, which ends the loops in highlightWords, so the counts must agree exactly.
static_assert(std::size(kTargetForms) == InstructionTable::kTargetEnd);
static_assert(std::size(kSourceForms) == InstructionTable::kSourceEnd);
static_assert(std::size(kKeywords) == InstructionTable::kKeywordCount);
static_assert(InstructionTable::kSourceEnd <= 32, "a form set has one bit per form");

// Whether `name` stands in `text` at 0-based index `at`; with `upper` the
// text's ASCII lower-case letters count as capitals. Names are a few
// letters long and mostly differ from the text early, so they are compared
// in place, letter by letter.
template <bool upper>
bool namesMatch(std::string_view text, std::size_t at, std::string_view name) {
  // The first test must come first: with at beyond the end, the unsigned subtraction would wrap to
  // a huge length.
  if (at > text.size() || text.size() - at < name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char ch = text[at + i];
    if (upper && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    if (ch != name[i]) return false;
  }
  return true;
}

}  // namespace

InstructionTable::InstructionTable() {
  // The records view the constant lists, which outlive every table and its
  // copies.
  for (std::size_t i = 0; i < std::size(kStatementForms); ++i) statements_[i + 1] = InstructionForm(kStatementForms[i]);
  for (std::size_t i = 0; i < std::size(kTargetForms); ++i) targets_[i] = InstructionForm(kTargetForms[i]);
  for (std::size_t i = 0; i < std::size(kSourceForms); ++i) sources_[i] = InstructionForm(kSourceForms[i]);
  for (std::size_t i = 0; i < std::size(kKeywords); ++i) keywords_[i] = kKeywords[i];
  auto byFirst = [](std::array<FormSet, 256>& sets, std::string_view name, std::size_t number) {
    // The cast keeps characters from 128 up from becoming negative indexes. GOTO (1) and GOSUB (2)
    // set bits 1 and 2, so the statement set for 'G' is 6.
    sets[static_cast<std::uint8_t>(name[0])] |= FormSet{1} << number;
  };
  for (int number = 1; number < kStatementEnd; ++number) byFirst(statementsByFirst_, statements_[number].name, number);
  for (int index = 0; index < kTargetEnd; ++index) byFirst(targetsByFirst_, targets_[index].name, index);
  for (int index = 0; index < kSourceEnd; ++index) byFirst(sourcesByFirst_, sources_[index].name, index);
}

int InstructionTable::findStatementForm(std::string_view statement) const {
  if (statement.empty()) return kStatementEnd;
  // forms &= forms - 1 clears the lowest set bit, the one countr_zero has just named. For "RET"
  // the set for 'R' offers RETURN (3) first, which is longer than the text and fails, then RET
  // (4), which matches.
  for (FormSet forms = statementsByFirst_[static_cast<std::uint8_t>(statement[0])]; forms != 0; forms &= forms - 1) {
    const int number = std::countr_zero(forms);
    if (namesMatch<false>(statement, 0, statements_[number].name)) return number;
  }
  return kStatementEnd;
}

int InstructionTable::findTargetForm(std::string_view text, std::size_t& pos) const {
  // Position 0 would wrap in pos - 1, and one past the end has no character to select a set by.
  if (pos < 1 || pos > text.size()) return kTargetEnd;
  for (FormSet forms = targetsByFirst_[static_cast<std::uint8_t>(text[pos - 1])]; forms != 0; forms &= forms - 1) {
    const int index = std::countr_zero(forms);
    const std::string_view name = targets_[index].name;
    if (namesMatch<false>(text, pos - 1, name)) {
      pos += name.size();
      return index;
    }
  }
  return kTargetEnd;
}

int InstructionTable::findSourceForm(std::string_view text, std::size_t& pos) const {
  if (pos < 1 || pos > text.size()) return kSourceEnd;
  char first = text[pos - 1];
  // The set must be chosen with the same folding namesMatch<true> applies; otherwise "sec" would
  // look under 's', where no form is entered.
  if (first >= 'a' && first <= 'z') first = static_cast<char>(first - 32);
  for (FormSet forms = sourcesByFirst_[static_cast<std::uint8_t>(first)]; forms != 0; forms &= forms - 1) {
    const int index = std::countr_zero(forms);
    const std::string_view name = sources_[index].name;
    if (namesMatch<true>(text, pos - 1, name)) {
      pos += name.size();
      return index;
    }
  }
  return kSourceEnd;
}

// Compares whole names with case kept, so "READP(" and "READP" find different forms.
const InstructionForm* InstructionTable::sourceFormNamed(std::string_view name) const {
  for (int index = 0; index < kSourceEnd; ++index) {
    if (sources_[index].name == name) return &sources_[index];
  }
  return nullptr;
}

std::vector<std::string_view> InstructionTable::highlightWords() const {
  std::vector<std::string_view> words;
  // Counting starts at 1 because the unused element 0 is empty too and would end the loop at once.
  for (int number = 1; !statements_[number].entry.empty(); ++number) words.push_back(statements_[number].name);
  for (int index = 0; !sources_[index].entry.empty(); ++index) words.push_back(sources_[index].name);
  // Target forms are not walked; names such as PWM( and DISPL, which no source form has, come from
  // this list.
  for (int index = 0; index < kKeywordCount && !keywords_[index].empty(); ++index) {
    words.push_back(formName(keywords_[index]));
  }
  return words;
}

std::string_view InstructionTable::formName(std::string_view entry) { return entry.substr(0, entry.find(',')); }
