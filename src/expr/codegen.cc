// Expression code generation: the peephole pass over the token list and the
// emission of its bytes.
#include <utility>
#include <vector>

#include "compiler/compile_context.h"
#include "compiler/instruction_table.h"
#include "expr/constants.h"
#include "expr/expression.h"
#include "expr/expression_entries.h"
#include "expr/operand_encoder.h"
#include "platform/text.h"

namespace {

using Tokens = std::vector<ShortStr>;

// An empty token gives a zero character, which matches none of the token letters, so callers need
// no separate test.
char kind(const ShortStr& token) { return token.empty() ? '\0' : token[0]; }

int formNumber(std::string_view token) { return textToWord(token, 3); }

// For these operators A and B may trade places beforehand. "-", "/" and "M" are left out because
// their result depends on which register holds which operand.
bool isCommutative(const ShortStr& token) {
  return token == "*" || token == "+" || token == "A" || token == "L" || token == "O" || token == "X";
}

bool isPop(const ShortStr& token) { return kind(token) == 'p'; }

// Rewrites the token list in place, each pass replacing a pattern by a shorter one with the same
// effect on the operators that follow. A capital K, V or F loads register B and the small letter
// loads A; U pushes B, p pops into A, and E exchanges the two.
class Peephole {
 public:
  Peephole(const CompileContext& ctx, Tokens& tokens) : ctx_(ctx), t_(tokens) {}

  std::uint8_t run();

 private:
  bool switchable(std::size_t i) const { return i < t_.size() && isSwitchableLoad(ctx_.table, t_[i].view()); }
  // "E" changes A as well but is not listed here; repeatedLoads tests for it separately.
  bool overwritesA(const ShortStr& token) const {
    char k = kind(token);
    if (token == "*" || token == "/" || token == "L" || token == "M" || k == 'p' || k == 'f' || k == 'k' || k == 'v') {
      return true;
    }
    return k == 'F' && formHasItem(ctx_, formNumber(token.view()), 'c');
  }
  void flip(std::size_t i) { t_[i] = switchLoad(t_[i].view()); }
  void erase(std::size_t i) { t_.erase(t_.begin() + static_cast<long>(i)); }

  void registerB();
  void foldConstants();
  void incrementDecrement();
  void loadInsteadOfPush();
  void exchangeInsteadOfPush();
  void doubleExchange();
  void exchanges();
  void repeatedLoads();
  void memsumDivision();

  const CompileContext& ctx_;
  Tokens& t_;
};

// "b" stands for the value B holds on entry and emits nothing, so it is only right at the front,
// before another load replaces B.
void Peephole::registerB() {
  for (std::size_t i = 1; i < t_.size(); ++i) {
    if (t_[i] != "b") continue;
    if (i + 1 < t_.size() && t_[i - 1] == "U" && isPop(t_[i + 1])) {
      // B is pushed at the very start and fetched back here instead: K5, U, b, p becomes U, K5, p,
      // E, which leaves 5 in A and the entry value in B.
      t_[i] = "p";
      t_[i + 1] = "E";
      erase(i - 1);
      t_.insert(t_.begin(), ShortStr("U"));
    } else {
      erase(i);
      t_.insert(t_.begin(), ShortStr("b"));
    }
  }
  // Short forms for a list that starts with "b": b, U, E, p becomes b, E; b, K5, U, p becomes k5;
  // b, E, U, p becomes b.
  if (t_.size() >= 4 && t_[0] == "b" && isPop(t_[3])) {
    if (t_[1] == "U" && t_[2] == "E") {
      t_.erase(t_.begin() + 2, t_.begin() + 4);
      t_[1] = "E";
    } else if (switchable(1) && t_[2] == "U") {
      t_.erase(t_.begin() + 2, t_.begin() + 4);
      flip(1);
      erase(0);
    } else if (t_[1] == "E" && t_[2] == "U") {
      t_.erase(t_.begin() + 1, t_.begin() + 4);
    }
  }
}

// A constant text is one term when no operator stands in it outside quotes,
// so that writing it behind another operator keeps its value.
bool singleTerm(std::string_view text) {
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (ch == '"') quoted = !quoted;
    if (quoted) continue;
    // A sign counts as an operator too, so "-1" is not a single term.
    if (ch == '+' || ch == '-' || ch == '*' || ch == '/') return false;
    for (std::string_view word : {" MOD ", " AND ", " OR ", " XOR "}) {
      if (text.substr(i, word.size()) == word) return false;
    }
  }
  return true;
}

// Joins two constants, one in B and one in A, into a single constant text for B: k2, K5, "-"
// becomes K5-2. The value is worked out later, when emitConstant evaluates the text.
void Peephole::foldConstants() {
  for (std::size_t i = 0; i + 2 < t_.size(); ++i) {
    char a = kind(t_[i]);
    char b = kind(t_[i + 1]);
    if (!((a == 'K' && b == 'k') || (a == 'k' && b == 'K'))) continue;
    const ShortStr& op = t_[i + 2];
    std::string_view written;
    if (op == "+") written = "+";
    if (op == "-") written = "-";
    if (op == "A") written = " AND ";
    if (op == "O") written = " OR ";
    if (op == "X") written = " XOR ";
    if (written.empty()) continue;
    std::string_view inB = (a == 'K' ? t_[i] : t_[i + 1]).view().substr(1);
    std::string_view inA = (a == 'K' ? t_[i + 1] : t_[i]).view().substr(1);
    const bool logical = written.size() > 1;
    // The text for A ends up behind the operator, so it must be one term: 5 minus "2+3" would be
    // written 5-2+3, which is 6 and not 0. The logical operators need a single term on both sides.
    if (!singleTerm(inA) || (logical && !singleTerm(inB))) continue;
    t_[i] = ShortStr("K") + inB + written + inA;
    t_.erase(t_.begin() + static_cast<long>(i) + 1, t_.begin() + static_cast<long>(i) + 3);
  }
}

void Peephole::incrementDecrement() {
  for (std::size_t i = 0; i + 1 < t_.size(); ++i) {
    if (t_[i] != "k1") continue;
    if (t_[i + 1] == "+" || t_[i + 1] == "-") {
      t_[i] = t_[i + 1] == "+" ? "I" : "D";
      erase(i + 1);
    }
  }
}

// A value loaded into B only to be pushed is loaded straight into A where it would be popped: K5,
// U, V, p becomes V, k5. The depth count finds the pop that belongs to this push, past any nested
// pairs.
void Peephole::loadInsteadOfPush() {
  for (std::size_t i = 0; i + 1 < t_.size(); ++i) {
    char k = kind(t_[i]);
    if (!(k == 'K' || k == 'V' || k == 'F') || !switchable(i) || t_[i + 1] != "U") continue;
    int depth = 0;
    for (std::size_t j = i + 1; j < t_.size(); ++j) {
      if (t_[j] == "U") ++depth;
      if (isPop(t_[j]) && --depth == 0) {
        // Written before the erase, which shifts the tokens behind i and makes j stale.
        t_[j] = switchLoad(t_[i].view());
        t_.erase(t_.begin() + static_cast<long>(i), t_.begin() + static_cast<long>(i) + 2);
        break;
      }
    }
  }
}

// Keeps the pushed value in A instead of on the stack: U, K5, p becomes E, K5. This holds only if
// nothing up to the pop overwrites A.
void Peephole::exchangeInsteadOfPush() {
  for (std::size_t i = 0; i < t_.size(); ++i) {
    if (t_[i] != "U") continue;
    std::size_t j = i + 1;
    bool clear = true;
    for (; j < t_.size() && !isPop(t_[j]); ++j) {
      // Another push between them would be popped in this one's place.
      if (t_[j] == "U" || overwritesA(t_[j])) clear = false;
    }
    if (j == t_.size() || !clear) continue;
    t_[i] = "E";
    erase(j);
  }
}

void Peephole::doubleExchange() {
  // i stays put after a removal, so a run of four exchanges disappears in one pass.
  for (std::size_t i = 0; i + 1 < t_.size();) {
    if (t_[i] == "E" && t_[i + 1] == "E") {
      t_.erase(t_.begin() + static_cast<long>(i), t_.begin() + static_cast<long>(i) + 2);
    } else {
      ++i;
    }
  }
}

void Peephole::exchanges() {
  for (std::size_t i = 0; i + 2 < t_.size(); ++i) {
    // Before a commutative operator an exchange has no effect on the result: it is dropped, or in
    // E, K5, "+" the load is switched to A, giving k5, "+".
    if (isCommutative(t_[i + 2])) {
      if (t_[i + 1] == "E") {
        erase(i + 1);
        continue;
      }
      if (t_[i] == "E" && switchable(i + 1)) {
        flip(i + 1);
        erase(i);
        continue;
      }
    }
    // The remaining cases hold for any operator, as the loads are sent to the other register: K5,
    // k2, E becomes k5, K2; E, K5, E becomes k5; K5, E, K2 becomes k5, K2.
    if (switchable(i) && switchable(i + 1) && t_[i + 2] == "E") {
      flip(i);
      flip(i + 1);
      erase(i + 2);
    } else if (t_[i] == "E" && switchable(i + 1) && t_[i + 2] == "E") {
      flip(i + 1);
      // The higher index is erased first so that i still points at the first exchange.
      erase(i + 2);
      erase(i);
    } else if (switchable(i) && t_[i + 1] == "E" && switchable(i + 2)) {
      flip(i);
      erase(i + 1);
    }
  }
}

void Peephole::repeatedLoads() {
  // An index equal to the list's size means that A holds no known load. The size changes only in
  // the erase below, where the mark is set again.
  std::size_t lastLoad = t_.size();
  for (std::size_t i = 0; i < t_.size(); ++i) {
    char k = kind(t_[i]);
    const bool loadA = k == 'f' || k == 'k' || k == 'v';
    // A still holds the same value, so k5, "+", k5, "+" needs only the first load.
    if (loadA && lastLoad < t_.size() && t_[lastLoad] == t_[i]) {
      erase(i);
      // The token behind a removed load is passed over.
      lastLoad = t_.size();
      continue;
    }
    if (loadA) {
      lastLoad = i;
    } else if (t_[i] == "E" || overwritesA(t_[i])) {
      lastLoad = t_.size();
    }
  }
}

// A form with an "e" item makes the token before it superfluous. The form then moves down one
// place, and --i keeps the loop from skipping its successor.
void Peephole::memsumDivision() {
  for (std::size_t i = 2; i < t_.size(); ++i) {
    if (kind(t_[i]) == 'F' && formHasItem(ctx_, formNumber(t_[i].view()), 'e')) {
      erase(i - 1);
      --i;
    }
  }
}

std::uint8_t Peephole::run() {
  registerB();
  // One rewrite can open the way for another, so the passes repeat until a round leaves the length
  // unchanged. A rewrite in these passes always removes a token, so the loop ends.
  for (std::size_t before = t_.size() + 1; t_.size() < before;) {
    before = t_.size();
    foldConstants();
    incrementDecrement();
    loadInsteadOfPush();
    exchangeInsteadOfPush();
    doubleExchange();
    exchanges();
  }
  repeatedLoads();
  memsumDivision();
  // Counts the pushes that are open at the same time in the final list: U, U, p, p gives 2 and U,
  // p, U, p gives 1.
  int depth = 0;
  int greatest = 0;
  for (const ShortStr& token : t_) {
    if (token == "U") greatest = std::max(greatest, ++depth);
    if (isPop(token)) --depth;
  }
  return static_cast<std::uint8_t>(greatest);
}

struct FixedToken {
  std::string_view token;
  std::uint8_t bytes[2];
  int count;
};

// K0 and K-1 have shorter code than a general constant load: K-1 is the byte of K0 followed by
// that of D, the decrement.
constexpr FixedToken kFixedTokens[] = {
    {"+", {21}, 1},     {"-", {22}, 1},  {"*", {16}, 1}, {"L", {16, 52}, 2}, {"/", {15}, 1},
    {"M", {15, 52}, 2}, {"A", {23}, 1},  {"O", {24}, 1}, {"X", {25}, 1},     {"E", {52}, 1},
    {"N", {51}, 1},     {"I", {54}, 1},  {"D", {55}, 1}, {"U", {44}, 1},     {"K0", {4}, 1},
    {"K-1", {4, 55}, 2},
};

// No fixed token is longer (or empty); a longer token is a load, told by its
// kind.
constexpr std::size_t kLongestFixedToken = 3;
static_assert([] {
  for (const FixedToken& fixed : kFixedTokens) {
    if (fixed.token.empty() || fixed.token.size() > kLongestFixedToken) return false;
  }
  return true;
}());

// Byte 51 complements B, so A is exchanged into B and back around it.
void emitComplementInA(CompileContext& ctx) {
  EmitCode(ctx, 52);
  EmitCode(ctx, 51);
  EmitCode(ctx, 52);
}

void emitConstant(CompileContext& ctx, std::string_view token) {
  const bool intoB = token[0] == 'K';
  std::string_view text = token.substr(1);
  std::size_t pos = 1;
  OperandKind kind = kMissing;
  std::uint16_t value = EvalConstOperand(ctx, text, pos, kind);
  // Values below 256 take the two-byte form even when their kind is a word: k7 gives 49, 7, while
  // K300 gives 19 and then the word 300.
  if ((kind == kByte || kind == kWord) && value < 256) {
    EmitCode(ctx, intoB ? 48 : 49);
    EmitCode(ctx, static_cast<std::uint8_t>(value));
  } else if (kind == kWord) {
    EmitCode(ctx, intoB ? 19 : 18);
    EmitWord(ctx, value);
  } else {
    // No value is known yet, so the word form is chosen and the constant's text is handed on as a
    // forward reference.
    EmitCode(ctx, intoB ? 19 : 18);
    EmitForwardRef(ctx, text);
  }
}

void emitForm(CompileContext& ctx, std::string_view token) {
  const bool intoB = token[0] == 'F';
  // The form number starts at the third character, behind the kind and the "N" mark, and the
  // operands follow its last digit.
  std::size_t digits = 2;
  while (digits < token.size() && token[digits] >= '0' && token[digits] <= '9') ++digits;
  std::string_view arguments = token.substr(digits);
  std::size_t pos = 1;
  if (!EncodeOperands(ctx, arguments, pos, ctx.table.sourceForm(formNumber(token)))) return;
  // The form is encoded for B, and its last byte less 64 is the same load for A. This has to
  // happen before a complement is added, as that would then be the last byte.
  if (!intoB) ctx.code.replaceLastByte(static_cast<std::uint8_t>(ctx.code.lastByte() - 64));
  if (token[1] == 'N') {
    if (intoB) {
      EmitCode(ctx, 51);
    } else {
      emitComplementInA(ctx);
    }
  }
}

void emitToken(CompileContext& ctx, std::string_view token) {
  // The table comes first so that K0 and K-1 get their short code and do not reach emitConstant.
  // The token must not be empty, since its first character is read.
  if (token.size() <= kLongestFixedToken) {
    for (const FixedToken& fixed : kFixedTokens) {
      if (fixed.token[0] == token[0] && fixed.token == token) {
        for (int k = 0; k < fixed.count; ++k) EmitCode(ctx, fixed.bytes[k]);
        return;
      }
    }
  }
  switch (token[0]) {
    case 'p': EmitCode(ctx, 46); break;
    case 'K':
    case 'k': emitConstant(ctx, token); break;
    case 'V':
      // Number 5 gives 197 for B here and 133 for A below, again 64 apart.
      EmitCode(ctx, static_cast<std::uint8_t>(192 + textToWord(token, 3)));
      if (token[1] == 'N') EmitCode(ctx, 51);
      break;
    case 'v':
      EmitCode(ctx, static_cast<std::uint8_t>(128 + textToWord(token, 3)));
      if (token[1] == 'N') emitComplementInA(ctx);
      break;
    case 'F':
    case 'f': emitForm(ctx, token); break;
    default: break;  // "b", "P", "(": nothing to emit
  }
}

}  // namespace

bool formHasItem(const InstructionTable& table, int number, char letter) {
  if (number < 0 || number >= InstructionTable::kSourceEnd) return false;
  std::string_view items = InstructionTable::itemList(table.sourceForm(number));
  for (std::size_t i = 0; i + 1 < items.size(); ++i) {
    // Only a letter directly behind a comma counts as an item, so the same letter elsewhere in the
    // list is ignored.
    if (items[i] == ',' && items[i + 1] == letter) return true;
  }
  return false;
}

bool formHasItem(const CompileContext& ctx, int number, char letter) { return formHasItem(ctx.table, number, letter); }

// Constants and V loads exist for both registers; a form does only if its item list has a "v".
bool isSwitchableLoad(const InstructionTable& table, std::string_view token) {
  if (token.empty()) return false;
  char k = token[0];
  if (k == 'K' || k == 'k' || k == 'V' || k == 'v') return true;
  return (k == 'F' || k == 'f') && formHasItem(table, textToWord(token, 3), 'v');
}

ShortStr switchLoad(std::string_view token) {
  ShortStr out(token);
  if (!out.empty()) {
    char k = out[0];
    // Changes the letter's case by its ASCII distance of 32, which is meaningful only for load
    // tokens; callers check isSwitchableLoad first.
    out[0] = static_cast<char>(k >= 'a' && k <= 'z' ? k - 32 : k + 32);
  }
  return out;
}

bool isRunTimeOperand(std::string_view token) {
  return !token.empty() && (token[0] == 'V' || token[0] == 'v' || token[0] == 'F' || token[0] == 'f');
}

std::uint8_t OptimiseTokens(CompileContext& ctx) {
  ExprTokens& list = ctx.expr.tokens;
  Tokens& tokens = ctx.expr.peepholeTokens;
  tokens.clear();
  tokens.reserve(static_cast<std::size_t>(list.count) + 1);  // registerB() may insert one
  // The expression's list counts from 1 and the vector from 0, hence the shifted index when the
  // tokens go back.
  for (int i = 1; i <= list.count; ++i) tokens.push_back(list[i]);
  std::uint8_t depth = Peephole(ctx, tokens).run();
  list.count = static_cast<int>(tokens.size());
  for (int i = 1; i <= list.count; ++i) list[i] = std::move(tokens[static_cast<std::size_t>(i - 1)]);
  return depth;
}

void EmitTokens(CompileContext& ctx) {
  const ExprTokens& list = ctx.expr.tokens;
  for (int i = 1; i <= list.count && ctx.ok(); ++i) {
    // Empty tokens are skipped because emitToken reads the first character.
    if (!list[i].empty()) emitToken(ctx, list[i].view());
  }
}

// Optimising has to come first, as the emitter writes the tokens just as they stand. The depth is
// returned even when emission fails, so the caller has to look at ctx.ok() as well.
std::uint8_t GenerateExpression(CompileContext& ctx) {
  if (!ctx.ok()) return 0;
  std::uint8_t depth = OptimiseTokens(ctx);
  EmitTokens(ctx);
  return depth;
}
