// Expression code generation: the peephole pass over the token list and the
// emission of its bytes.
#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "compiler/expr/constants.h"
#include "compiler/expr/expression.h"
#include "compiler/expr/expression_context.h"
#include "compiler/expr/operand_encoder.h"
#include "compiler/names/instruction_table.h"
#include "compiler/shared/emitter.h"
#include "platform/cp852.h"
#include "platform/text.h"

namespace {

// The letters of a list's tokens, one bit each.
class Letters {
 public:
  void add(char code) {
    if (code >= kFirst) bits_ |= bit(code);
  }
  bool has(char code) const { return (bits_ & bit(code)) != 0; }

 private:
  static constexpr char kFirst = '@';
  static std::uint64_t bit(char code) { return std::uint64_t{1} << (code - kFirst); }

  std::uint64_t bits_ = 0;
};

// The tokens of the list as one run numbered from 0, changed in place: the
// peephole pass never makes the list longer than it was. The run knows which
// letters its tokens have had; every rewrite starts at a token of a letter of
// its own, so one whose letter never stood in the run is passed over. Most
// lists are a load or two, which no rewrite changes.
class TokenRun {
 public:
  explicit TokenRun(ExprTokens& list) : list_(list), t_(&list.tokens[1]), size_(static_cast<std::size_t>(list.count)) {
    for (const ExprToken& token : *this) letters_.add(token.code);
  }

  std::size_t size() const { return size_; }
  const ExprToken& operator[](std::size_t i) const { return t_[i]; }
  const ExprToken* begin() const { return t_; }
  const ExprToken* end() const { return t_ + size(); }
  // Whether a token with this letter stands or stood in the run.
  bool has(char code) const { return letters_.has(code); }
  void set(std::size_t i, const ExprToken& token) {
    t_[i] = token;
    letters_.add(token.code);
  }
  // Removes [first, last).
  void erase(std::size_t first, std::size_t last) {
    std::copy(t_ + last, t_ + size_, t_ + first);
    size_ -= last - first;
    list_.count = static_cast<int>(size_);
  }
  void erase(std::size_t i) { erase(i, i + 1); }
  // Inserts before token `at`; only where one more token fits.
  void insert(std::size_t at, const ExprToken& token) {
    std::copy_backward(t_ + at, t_ + size_, t_ + size_ + 1);
    list_.count = static_cast<int>(++size_);
    set(at, token);
  }
  void pushFront(const ExprToken& token) { insert(0, token); }
  std::string_view text(const ExprToken& token) const { return list_.text(token); }
  ExprTokens& list() { return list_; }

 private:
  ExprTokens& list_;
  ExprToken* t_;
  std::size_t size_;  // the list's count, kept at hand
  Letters letters_;
};

bool isCommutative(const ExprToken& token) {
  char k = token.code;
  return k == '*' || k == '+' || k == 'A' || k == 'L' || k == 'O' || k == 'X';
}

bool isPop(const ExprToken& token) { return token.code == 'p'; }

bool isLoadIntoB(const ExprToken& token) { return token.code == 'K' || token.code == 'V' || token.code == 'F'; }

// The operators that combine #A into #B and leave it as it was.
bool readsA(const ExprToken& token) {
  char k = token.code;
  return k == '+' || k == '-' || k == 'A' || k == 'O' || k == 'X';
}

class Peephole {
 public:
  explicit Peephole(ExpressionContext& ctx) : Peephole(ctx, ctx.expr.tokens) {}
  Peephole(ExpressionContext& ctx, ExprTokens& list) : ctx_(ctx), t_(list) {}

  std::uint8_t run();

 private:
  bool is(std::size_t i, char code) const { return t_[i].code == code; }
  bool switchable(std::size_t i) const { return i < t_.size() && t_[i].isSwitchableLoad(); }
  bool same(const ExprToken& a, const ExprToken& b) const {
    return a.code == b.code && a.complement == b.complement && a.number == b.number && t_.text(a) == t_.text(b);
  }
  void flip(std::size_t i) { t_.set(i, switchLoad(t_[i])); }
  void erase(std::size_t i) { t_.erase(i); }

  void registerB();
  bool shortensToOneLoad(std::size_t end);
  Status restoreRegisterB(std::size_t at, std::size_t replaced, std::initializer_list<char> replacement);
  void shortenInRounds();
  void foldConstants();
  void incrementDecrement();
  void loadInsteadOfPush();
  void exchangeInsteadOfPush();
  void doubleExchange();
  void exchanges();
  void repeatedLoads();
  void memsumDivision();
  bool constantValue(const ExprToken& token, std::uint16_t& value);

  ExpressionContext& ctx_;
  TokenRun t_;
};

// A "b" token behind the first place begins a later expression of the
// statement, behind the U or E that keeps the earlier one's value; #B holds
// that value there, but the "b" stands for the #B the statement began with.
void Peephole::registerB() {
  for (std::size_t i = 1; i < t_.size(); ++i) {
    if (!is(i, 'b')) continue;
    const ExprToken registerB = t_[i];
    const bool pushed = is(i - 1, 'U');
    if (pushed && i + 1 < t_.size() && isPop(t_[i + 1])) {
      // #B alone: the earlier value comes to #A, the pushed #B to #B.
      if (!restoreRegisterB(i - 1, 3, {'p', 'E'})) return;
    } else if (pushed && ((i == 2 && is(0, 'b') && !t_[0].complement) || shortensToOneLoad(i - 1))) {
      // Behind #B itself, or behind one load that the rounds trade with its
      // push, #B is the statement's own where the expression begins.
      if (registerB.complement) {
        t_.set(i, ExprToken{'N'});
      } else {
        erase(i);
        t_.pushFront(registerB);
      }
    } else if (pushed) {
      // The earlier value waits on the stack while the expression is
      // computed from #B.
      if (!restoreRegisterB(i - 1, 2, {'p', 'U', 'E'})) return;
    } else {
      // Behind an exchange the earlier value waits in #A, which the
      // expression leaves alone.
      if (!restoreRegisterB(i - 1, 2, {'p', 'E'})) return;
    }
  }
  if (t_.size() >= 4 && is(0, 'b') && isPop(t_[3])) {
    if (is(1, 'U') && is(2, 'E')) {
      t_.erase(2, 4);
      t_.set(1, ExprToken{'E'});
    } else if (switchable(1) && is(2, 'U')) {
      t_.erase(2, 4);
      flip(1);
      // NOT #B keeps its complement.
      if (!t_[0].complement) erase(0);
    } else if (is(1, 'E') && is(2, 'U')) {
      t_.erase(1, 4);
    }
  }
}

// Whether the tokens before `end`, shortened by the rounds on their own,
// are one load into #B that has an #A variant: rule 4 then trades it and
// the U behind it for that load where the U is popped, so that #B is the
// statement's own again where the next expression begins.
bool Peephole::shortensToOneLoad(std::size_t end) {
  ExprTokens earlier = t_.list();
  earlier.count = static_cast<int>(end);
  Peephole(ctx_, earlier).shortenInRounds();
  return earlier.count == 1 && isLoadIntoB(earlier[1]) && earlier[1].isSwitchableLoad();
}

// The #B token at `at` + 1 behind its separator at `at`: a U in front of
// the list pushes the statement's #B, and the `replaced` tokens from the
// separator on give way to `replacement`, which pops it back into #B (and
// complements it for NOT #B).
Status Peephole::restoreRegisterB(std::size_t at, std::size_t replaced, std::initializer_list<char> replacement) {
  const bool complement = t_[at + 1].complement;
  const std::size_t size = t_.size() - replaced + replacement.size() + 1 + (complement ? 1 : 0);
  if (size > static_cast<std::size_t>(ExprTokens::kCapacity)) return reportError(ctx_, "příliš dlouhý tvar"_cp852);
  t_.erase(at, at + replaced);
  for (char code : replacement) t_.insert(at++, ExprToken{code});
  if (complement) t_.insert(at, ExprToken{'N'});
  t_.pushFront(ExprToken{'U'});
  return ctx_.status();
}

// A constant text is one term when no operator stands in it outside quotes,
// so that writing it behind another operator keeps its value.
bool singleTerm(std::string_view text) {
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (ch == '"') quoted = !quoted;
    if (quoted) continue;
    if (ch == '+' || ch == '-' || ch == '*' || ch == '/') return false;
    for (std::string_view word : {" MOD ", " AND ", " OR ", " XOR "}) {
      if (text.substr(i, word.size()) == word) return false;
    }
  }
  return true;
}

// The written operator that joins two constant texts, or "" for none.
std::string_view writtenOperator(char code) {
  switch (code) {
    case '+':
      return "+";
    case '-':
      return "-";
    case 'A':
      return " AND ";
    case 'O':
      return " OR ";
    case 'X':
      return " XOR ";
  }
  return "";
}

// The value of a constant token whose text is known now.
bool Peephole::constantValue(const ExprToken& token, std::uint16_t& value) {
  std::size_t pos = 1;
  OperandKind kind = kMissing;
  value = EvalConstOperand(ctx_, t_.text(token), pos, kind);
  return kind == kByte || kind == kWord;
}

std::uint16_t applyOperator(char code, std::uint16_t inB, std::uint16_t inA) {
  switch (code) {
    case '+':
      return static_cast<std::uint16_t>(inB + inA);
    case '-':
      return static_cast<std::uint16_t>(inB - inA);
    case 'A':
      return inB & inA;
    case 'O':
      return inB | inA;
    default:
      return inB ^ inA;
  }
}

void Peephole::foldConstants() {
  for (std::size_t i = 0; i + 2 < t_.size(); ++i) {
    char a = t_[i].code;
    char b = t_[i + 1].code;
    if (!((a == 'K' && b == 'k') || (a == 'k' && b == 'K'))) continue;
    std::string_view written = writtenOperator(t_[i + 2].code);
    if (written.empty()) continue;
    const ExprToken& tokenB = a == 'K' ? t_[i] : t_[i + 1];
    const ExprToken& tokenA = a == 'K' ? t_[i + 1] : t_[i];
    std::string_view inB = t_.text(tokenB);
    std::string_view inA = t_.text(tokenA);
    const bool logical = written.size() > 1;
    if (!singleTerm(inA) || (logical && !singleTerm(inB))) {
      // Written behind each other the texts would be evaluated in another
      // order, as (1+2) AND 4 would; known values are folded as values.
      std::uint16_t valueB = 0;
      std::uint16_t valueA = 0;
      if (!constantValue(tokenB, valueB) || !constantValue(tokenA, valueA)) continue;
      const std::uint16_t folded = applyOperator(t_[i + 2].code, valueB, valueA);
      t_.set(i, t_.list().constant('K', wordToText(folded).view()));
      t_.erase(i + 1, i + 3);
      continue;
    }
    // A token's written form holds at most a short string, its letter
    // included.
    std::array<char, ShortStr::kCapacity - 1> merged;
    std::size_t size = 0;
    for (std::string_view part : {inB, written, inA}) {
      std::size_t n = std::min(part.size(), merged.size() - size);
      std::copy_n(part.begin(), n, merged.begin() + static_cast<long>(size));
      size += n;
    }
    t_.set(i, t_.list().constant('K', std::string_view(merged.data(), size)));
    t_.erase(i + 1, i + 3);
  }
}

void Peephole::incrementDecrement() {
  for (std::size_t i = 0; i + 1 < t_.size(); ++i) {
    if (!is(i, 'k') || t_.text(t_[i]) != "1") continue;
    if (is(i + 1, '+') || is(i + 1, '-')) {
      t_.set(i, ExprToken{is(i + 1, '+') ? 'I' : 'D'});
      erase(i + 1);
    }
  }
}

void Peephole::loadInsteadOfPush() {
  for (std::size_t i = 0; i + 1 < t_.size(); ++i) {
    char k = t_[i].code;
    if (!(k == 'K' || k == 'V' || k == 'F') || !switchable(i) || !is(i + 1, 'U')) continue;
    int depth = 0;
    for (std::size_t j = i + 1; j < t_.size(); ++j) {
      if (is(j, 'U')) ++depth;
      if (isPop(t_[j]) && --depth == 0) {
        t_.set(j, switchLoad(t_[i]));
        t_.erase(i, i + 2);
        break;
      }
    }
  }
}

void Peephole::exchangeInsteadOfPush() {
  for (std::size_t i = 0; i < t_.size(); ++i) {
    if (!is(i, 'U')) continue;
    std::size_t j = i + 1;
    // The code between must start afresh: after the exchange #B holds what
    // #A held, and #A the pushed value.
    bool clear = j < t_.size() && isLoadIntoB(t_[j]);
    for (; j < t_.size() && !isPop(t_[j]); ++j) {
      // Another push between them would be popped in this one's place; an
      // exchange would put another value in #A, and an operator would read
      // the pushed value there instead of what #A held.
      if (is(j, 'U') || t_[j].changesA() || readsA(t_[j])) clear = false;
    }
    if (j == t_.size() || !clear) continue;
    t_.set(i, ExprToken{'E'});
    erase(j);
  }
}

void Peephole::doubleExchange() {
  for (std::size_t i = 0; i + 1 < t_.size();) {
    if (is(i, 'E') && is(i + 1, 'E')) {
      t_.erase(i, i + 2);
    } else {
      ++i;
    }
  }
}

void Peephole::exchanges() {
  for (std::size_t i = 0; i + 2 < t_.size(); ++i) {
    if (isCommutative(t_[i + 2])) {
      if (is(i + 1, 'E')) {
        erase(i + 1);
        continue;
      }
      if (is(i, 'E') && switchable(i + 1)) {
        flip(i + 1);
        erase(i);
        continue;
      }
    }
    if (switchable(i) && switchable(i + 1) && is(i + 2, 'E')) {
      flip(i);
      flip(i + 1);
      erase(i + 2);
    } else if (is(i, 'E') && switchable(i + 1) && is(i + 2, 'E')) {
      flip(i + 1);
      erase(i + 2);
      erase(i);
    } else if (switchable(i) && is(i + 1, 'E') && switchable(i + 2)) {
      flip(i);
      erase(i + 1);
    }
  }
}

void Peephole::repeatedLoads() {
  std::size_t lastLoad = t_.size();
  bool passOver = false;
  for (std::size_t i = 0; i < t_.size(); ++i) {
    char k = t_[i].code;
    const bool loadA = k == 'f' || k == 'k' || k == 'v';
    // The token behind a removed load is not removed itself, but what it
    // does to #A still counts.
    if (loadA && !passOver && lastLoad < t_.size() && same(t_[lastLoad], t_[i])) {
      erase(i--);
      passOver = true;
      continue;
    }
    passOver = false;
    if (loadA) {
      lastLoad = i;
    } else if (t_[i].changesA()) {
      lastLoad = t_.size();
    }
  }
}

void Peephole::memsumDivision() {
  for (std::size_t i = 2; i < t_.size(); ++i) {
    if (is(i, 'F') && (t_[i].items & kFormHasE) != 0) {
      erase(i - 1);
      --i;
    }
  }
}

void Peephole::shortenInRounds() {
  for (std::size_t before = t_.size() + 1; t_.size() < before;) {
    before = t_.size();
    if (t_.has('K') && t_.has('k')) foldConstants();
    if (t_.has('k')) incrementDecrement();
    if (t_.has('U')) {
      loadInsteadOfPush();
      exchangeInsteadOfPush();
    }
    if (t_.has('E')) {
      doubleExchange();
      exchanges();
    }
  }
}

std::uint8_t Peephole::run() {
  if (t_.has('b')) registerB();
  shortenInRounds();
  if (t_.has('f') || t_.has('k') || t_.has('v')) repeatedLoads();
  if (t_.has('F')) memsumDivision();
  if (!t_.has('U')) return 0;
  int depth = 0;
  int greatest = 0;
  for (const ExprToken& token : t_) {
    if (token.code == 'U') greatest = std::max(greatest, ++depth);
    if (isPop(token)) --depth;
  }
  return static_cast<std::uint8_t>(greatest);
}

Status emitComplementInA(ExpressionContext& ctx) { return EmitCodes(ctx, {52, 51, 52}); }

Status emitConstant(ExpressionContext& ctx, const ExprToken& token, std::string_view text) {
  const bool intoB = token.code == 'K';
  if (intoB && (text == "0" || text == "-1")) return text == "-1" ? EmitCodes(ctx, {4, 55}) : EmitCode(ctx, 4);
  std::size_t pos = 1;
  OperandKind kind = kMissing;
  std::uint16_t value = EvalConstOperand(ctx, text, pos, kind);
  if ((kind == kByte || kind == kWord) && value < 256) {
    return EmitCodes(ctx, {static_cast<std::uint8_t>(intoB ? 48 : 49), static_cast<std::uint8_t>(value)});
  }
  if (!EmitCode(ctx, intoB ? 19 : 18)) return Status::failure();
  return kind == kWord ? EmitWord(ctx, value) : EmitForwardRef(ctx, text);
}

Status emitForm(ExpressionContext& ctx, const ExprToken& token, std::string_view arguments) {
  const bool intoB = token.code == 'F';
  std::size_t pos = 1;
  if (!EncodeOperands(ctx, arguments, pos, ctx.table.sourceForm(token.number))) return Status::failure();
  if (!intoB) ctx.code.replaceLastByte(static_cast<std::uint8_t>(ctx.code.lastByte() - 64));
  if (!token.complement) return ctx.status();
  return intoB ? EmitCode(ctx, 51) : emitComplementInA(ctx);
}

// The code of a token that is one instruction or two, or 0.
struct Operation {
  std::uint8_t bytes[2];
  int count;
};

Operation operation(char code) {
  switch (code) {
    case '+':
      return {{21}, 1};
    case '-':
      return {{22}, 1};
    case '*':
      return {{16}, 1};
    case 'L':
      return {{16, 52}, 2};
    case '/':
      return {{15}, 1};
    case 'M':
      return {{15, 52}, 2};
    case 'A':
      return {{23}, 1};
    case 'O':
      return {{24}, 1};
    case 'X':
      return {{25}, 1};
    case 'E':
      return {{52}, 1};
    case 'N':
      return {{51}, 1};
    case 'I':
      return {{54}, 1};
    case 'D':
      return {{55}, 1};
    case 'U':
      return {{44}, 1};
    case 'p':
      return {{46}, 1};
  }
  return {{}, 0};
}

Status emitToken(ExpressionContext& ctx, const ExprToken& token) {
  switch (token.code) {
    case 'K':
    case 'k':
      return emitConstant(ctx, token, ctx.expr.tokens.text(token));
    case 'V':
      if (!EmitCode(ctx, static_cast<std::uint8_t>(192 + token.number))) return Status::failure();
      return token.complement ? EmitCode(ctx, 51) : ctx.status();
    case 'v':
      if (!EmitCode(ctx, static_cast<std::uint8_t>(128 + token.number))) return Status::failure();
      return token.complement ? emitComplementInA(ctx) : ctx.status();
    case 'F':
    case 'f':
      return emitForm(ctx, token, ctx.expr.tokens.text(token));
    case 'b':
      // The value is in #B already; NOT #B complements it there.
      return token.complement ? EmitCode(ctx, 51) : ctx.status();
    default: {
      const Operation op = operation(token.code);
      for (int k = 0; k < op.count; ++k) {
        if (!EmitCode(ctx, op.bytes[k])) return Status::failure();
      }
      return ctx.status();
    }
  }
}

}  // namespace

std::uint8_t OptimiseTokens(ExpressionContext& ctx) { return Peephole(ctx).run(); }

Status EmitTokens(ExpressionContext& ctx) {
  if (!ctx.ok()) return Status::failure();
  const ExprTokens& list = ctx.expr.tokens;
  for (int i = 1; i <= list.count; ++i) {
    if (!emitToken(ctx, list[i])) return Status::failure();
  }
  return ctx.status();
}

Status GenerateExpression(ExpressionContext& ctx, std::uint8_t& depth) {
  depth = 0;
  if (!ctx.ok()) return Status::failure();
  depth = OptimiseTokens(ctx);
  return EmitTokens(ctx);
}
