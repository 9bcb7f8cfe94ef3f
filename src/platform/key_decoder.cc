#include "platform/key_decoder.h"

#include <array>

#include "platform/console.h"
#include "platform/cp852.h"

namespace {

// Modifier bits as CSI parameters and kitty key events carry them (the
// parameter is one more than the bits).
constexpr int kModShift = 1;
constexpr int kModAlt = 2;
constexpr int kModCtrl = 4;
constexpr int kModCapsLock = 64;
constexpr int kModKnown = kModShift | kModAlt | kModCtrl | kModCapsLock;

constexpr int kPress = 1;
constexpr int kRelease = 3;

constexpr char kEsc = '\x1b';
// A CSI or SS3 sequence longer than this is noise, not a key.
constexpr std::size_t kMaxSequence = 64;
constexpr std::string_view kPasteEnd = "\x1b[201~";

// kitty's numbers for keys beyond Unicode text.
constexpr int kKeypadFirst = 57399;  // KP_0
constexpr int kKeypadLast = 57427;   // KP_BEGIN
constexpr int kCapsLockKey = 57358;
constexpr int kNumLockKey = 57360;
constexpr int kLeftShiftKey = 57441;
constexpr int kLeftControlKey = 57442;
constexpr int kLeftAltKey = 57443;
constexpr int kRightShiftKey = 57447;
constexpr int kRightControlKey = 57448;
constexpr int kRightAltKey = 57449;
constexpr int kLastModifierKey = 57454;  // ISO_LEVEL5_SHIFT

// clang-format off
enum class Named : std::uint8_t {
  kUp, kDown, kLeft, kRight, kHome, kEnd, kPageUp, kPageDown, kInsert, kDelete, kBegin,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kEnter, kTab, kBackspace, kEscape,
};
// clang-format on

constexpr Named functionKey(int n) { return static_cast<Named>(static_cast<int>(Named::kF1) + n - 1); }

struct PcCode {
  std::uint8_t charCode = 0;
  std::uint8_t scanCode = 0;
  bool none() const { return charCode == 0 && scanCode == 0; }
};
constexpr PcCode ext(int scan) { return {0, static_cast<std::uint8_t>(scan)}; }
constexpr PcCode chr(int ch) { return {static_cast<std::uint8_t>(ch), 0}; }

// What the PC keyboard gives for each named key: alone, with Shift, with
// Ctrl, with Alt.
// clang-format off
constexpr std::array<std::array<PcCode, 4>, 27> kNamedCodes = {{
    {ext(72), ext(72), ext(141), ext(152)},   // Up
    {ext(80), ext(80), ext(145), ext(160)},   // Down
    {ext(75), ext(75), ext(115), ext(155)},   // Left
    {ext(77), ext(77), ext(116), ext(157)},   // Right
    {ext(71), ext(71), ext(119), ext(151)},   // Home
    {ext(79), ext(79), ext(117), ext(159)},   // End
    {ext(73), ext(73), ext(132), ext(153)},   // PgUp
    {ext(81), ext(81), ext(118), ext(161)},   // PgDn
    {ext(82), ext(5), ext(4), ext(162)},      // Insert: the editor's paste and copy keys
    {ext(83), ext(6), ext(147), ext(163)},    // Delete: Shift+Delete deletes the block
    {ext(76), ext(76), ext(143), ext(76)},    // keypad 5 without NumLock
    {ext(59), ext(84), ext(94), ext(104)},    // F1
    {ext(60), ext(85), ext(95), ext(105)},
    {ext(61), ext(86), ext(96), ext(106)},
    {ext(62), ext(87), ext(97), ext(107)},
    {ext(63), ext(88), ext(98), ext(108)},
    {ext(64), ext(89), ext(99), ext(109)},
    {ext(65), ext(90), ext(100), ext(110)},
    {ext(66), ext(91), ext(101), ext(111)},
    {ext(67), ext(92), ext(102), ext(112)},
    {ext(68), ext(93), ext(103), ext(113)},   // F10
    {ext(133), ext(135), ext(137), ext(139)}, // F11
    {ext(134), ext(136), ext(138), ext(140)}, // F12
    {chr(13), chr(13), chr(10), ext(28)},     // Enter
    {chr(9), ext(15), ext(148), ext(165)},    // Tab
    {chr(8), chr(8), chr(127), ext(14)},      // Backspace
    {chr(27), chr(27), chr(27), chr(27)},     // Esc
}};
// clang-format on

// The US layout's shifted symbols, each under the key it is on.
constexpr std::string_view kUnshiftedSymbols = "`1234567890-=[]\\;',./";
constexpr std::string_view kShiftedSymbols = "~!@#$%^&*()_+{}|:\"<>?";

// Letter case within Latin-1 and Latin Extended-A, where all the letters of
// CP852 are: +1 capital, -1 small, 0 not a cased letter. Latin-1 pairs lie 32
// apart, Extended-A pairs are neighbours with the capital first.
int letterCase(char32_t c) {
  if (c >= 'A' && c <= 'Z') return 1;
  if (c >= 'a' && c <= 'z') return -1;
  if (c >= 0xC0 && c <= 0xDE) return c == 0xD7 ? 0 : 1;
  if (c >= 0xE0 && c <= 0xFF) return c == 0xF7 ? 0 : -1;
  if (c < 0x100 || c > 0x17E || c == 0x138 || c == 0x149) return 0;
  if (c == 0x178) return 1;
  const bool oddCapitals = (c >= 0x139 && c <= 0x148) || c >= 0x179;
  return ((c & 1) != 0) == oddCapitals ? 1 : -1;
}

char32_t otherCase(char32_t c) {
  const int kase = letterCase(c);
  if (c == 0xFF) return 0x178;
  if (c == 0x178) return 0xFF;
  if (kase == 0) return c;
  if (c < 0x100) return kase > 0 ? c + 32 : c - 32;
  return kase > 0 ? c + 1 : c - 1;
}

std::size_t symbolIndex(std::string_view symbols, char32_t c) {
  return c > 0 && c < 128 ? symbols.find(static_cast<char>(c)) : std::string_view::npos;
}

// A character typed with Shift on a US keyboard.
bool typedWithShift(char32_t c) {
  return letterCase(c) > 0 || symbolIndex(kShiftedSymbols, c) != std::string_view::npos;
}

// The key a character is on: small letters and unshifted symbols.
char32_t unshiftedKey(char32_t c) {
  if (letterCase(c) > 0) return otherCase(c);
  const std::size_t at = symbolIndex(kShiftedSymbols, c);
  return at == std::string_view::npos ? c : kUnshiftedSymbols[at];
}

// What a key gives with Shift on a US keyboard, for terminals that do not
// send the shifted key themselves.
char32_t shiftedKey(char32_t c) {
  if (letterCase(c) < 0) return otherCase(c);
  const std::size_t at = symbolIndex(kUnshiftedSymbols, c);
  return at == std::string_view::npos ? c : kShiftedSymbols[at];
}

// The PC's extended code of Alt with a key, or 0.
int altScanCode(char32_t key) {
  constexpr std::array<std::string_view, 3> kRows = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr std::array<int, 3> kRowStart = {16, 30, 44};
  constexpr std::string_view kSymbols = "-=[];'`\\,./";
  constexpr std::array<int, 11> kSymbolCodes = {130, 131, 26, 27, 39, 40, 41, 43, 51, 52, 53};
  if (key >= '1' && key <= '9') return 120 + static_cast<int>(key - '1');
  if (key == '0') return 129;
  for (std::size_t row = 0; row < kRows.size(); ++row) {
    if (std::size_t at = symbolIndex(kRows[row], key); at != std::string_view::npos) {
      return kRowStart[row] + static_cast<int>(at);
    }
  }
  const std::size_t at = symbolIndex(kSymbols, key);
  return at == std::string_view::npos ? 0 : kSymbolCodes[at];
}

// What the PC gives for Ctrl with a key; none where it gives the key itself.
PcCode ctrlCode(char32_t key) {
  if (key >= 'a' && key <= 'z') return chr(static_cast<int>(key - 'a') + 1);
  switch (key) {
    case '[':
      return chr(27);
    case '\\':
      return chr(28);
    case ']':
      return chr(29);
    case '6':
      return chr(30);
    case '-':
      return chr(31);
    case '2':
      return ext(3);
    default:
      return {};
  }
}

// A key before it is put in the PC's terms.
struct Keystroke {
  bool isNamed = false;
  Named key = Named::kEscape;
  char32_t character = 0;
  char32_t shortcutKey = 0;  // the key whose Alt and Ctrl codes apply; 0: they do not
  int mods = 0;
  bool keypad = false;
  bool pasted = false;
};

Keystroke namedKey(Named key, int mods = 0, bool keypad = false) {
  Keystroke k;
  k.isNamed = true;
  k.key = key;
  k.mods = mods;
  k.keypad = keypad;
  return k;
}

Keystroke characterKey(char32_t character, int mods, char32_t shortcutKey, bool keypad = false) {
  Keystroke k;
  k.character = character;
  k.shortcutKey = shortcutKey;
  k.mods = mods;
  k.keypad = keypad;
  return k;
}

// The cursor and function keys that end in a letter, alike in CSI and SS3.
bool letterKey(char final, Named& key, bool& keypad) {
  keypad = false;
  switch (final) {
    case 'A':
      key = Named::kUp;
      return true;
    case 'B':
      key = Named::kDown;
      return true;
    case 'C':
      key = Named::kRight;
      return true;
    case 'D':
      key = Named::kLeft;
      return true;
    case 'H':
      key = Named::kHome;
      return true;
    case 'F':
      key = Named::kEnd;
      return true;
    case 'E':
      key = Named::kBegin;
      keypad = true;
      return true;
    case 'P':
      key = Named::kF1;
      return true;
    case 'Q':
      key = Named::kF2;
      return true;
    case 'R':
      key = Named::kF3;
      return true;
    case 'S':
      key = Named::kF4;
      return true;
    default:
      return false;
  }
}

// rxvt's Shift+arrows (CSI a..d) and Ctrl+arrows (SS3 a..d).
bool rxvtArrow(char final, Named& key) {
  constexpr std::array<Named, 4> kArrows = {Named::kUp, Named::kDown, Named::kRight, Named::kLeft};
  if (final < 'a' || final > 'd') return false;
  key = kArrows[static_cast<std::size_t>(final - 'a')];
  return true;
}

// The keys of `CSI number ~` (VT220, xterm, rxvt, Linux console). rxvt and
// the Linux console send Shift+F3..F10 as F13..F20; F11 and F12 are taken as
// themselves, not as their Shift+F1 and Shift+F2.
bool tildeKey(int number, Named& key, int& mods, bool& keypad) {
  mods = 0;
  keypad = false;
  switch (number) {
    case 1:
    case 7:
      key = Named::kHome;
      return true;
    case 2:
      key = Named::kInsert;
      return true;
    case 3:
      key = Named::kDelete;
      return true;
    case 4:
    case 8:
      key = Named::kEnd;
      return true;
    case 5:
      key = Named::kPageUp;
      return true;
    case 6:
      key = Named::kPageDown;
      return true;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      key = functionKey(number - 10);
      return true;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      key = functionKey(number - 11);
      return true;
    case 23:
    case 24:
      key = functionKey(number - 12);
      return true;
    case 25:
    case 26:
      key = functionKey(number - 22);
      mods = kModShift;
      return true;
    case 28:
    case 29:
      key = functionKey(number - 23);
      mods = kModShift;
      return true;
    case 31:
    case 32:
    case 33:
    case 34:
      key = functionKey(number - 24);
      mods = kModShift;
      return true;
    case kKeypadLast:
      key = Named::kBegin;
      keypad = true;
      return true;
    default:
      return false;
  }
}

// The parameters of a CSI or SS3 sequence: fields split by ';', parts of a
// field by ':'; -1 stands for an empty part.
struct Params {
  static constexpr std::size_t kMaxFields = 8;
  static constexpr std::size_t kMaxParts = 16;
  char prefix = 0;        // '<', '=', '>' or '?' before the numbers
  char intermediate = 0;  // a byte 0x20-0x2F after them
  std::size_t count = 0;
  std::array<std::array<int, kMaxParts>, kMaxFields> values{};
  std::array<std::size_t, kMaxFields> parts{};

  int at(std::size_t field, std::size_t part, int fallback) const {
    if (field >= count || part >= parts[field] || values[field][part] < 0) return fallback;
    return values[field][part];
  }

  bool parse(std::string_view text) {
    std::size_t i = 0;
    if (!text.empty() && text[0] >= '<' && text[0] <= '?') prefix = text[i++];
    if (!text.empty() && text.back() >= 0x20 && text.back() <= 0x2F) {
      intermediate = text.back();
      text.remove_suffix(1);
    }
    if (i == text.size()) return true;
    count = 1;
    parts[0] = 1;
    values[0][0] = -1;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      int& last = values[count - 1][parts[count - 1] - 1];
      if (c >= '0' && c <= '9') {
        last = (last < 0 ? 0 : last * 10) + (c - '0');
        if (last > 9999999) return false;
      } else if (c == ';' && count < kMaxFields) {
        parts[count] = 1;
        values[count++][0] = -1;
      } else if (c == ':' && parts[count - 1] < kMaxParts) {
        values[count - 1][parts[count - 1]++] = -1;
      } else {
        return false;
      }
    }
    return true;
  }
};

// A modifier field "1 + bits[:event type]".
struct Mods {
  int bits = 0;
  int event = kPress;
  bool valid = true;
};

Mods modsField(const Params& params, std::size_t field) {
  const int value = params.at(field, 0, 1);
  const int event = params.at(field, 1, kPress);
  if (value < 1 || event < kPress || event > kRelease) return {0, kPress, false};
  return {(value - 1) & kModKnown, event, true};
}

// The modifier field of the letter and tilde forms: `CSI 1;m X` and
// `CSI n;m ~`, or the older `CSI m X` with a single number.
Mods trailingMods(const Params& params, bool numberFirst) {
  if (params.count == 0 || (numberFirst && params.count == 1)) return {};
  if (params.count == 1) return modsField(params, 0);
  if (params.count == 2 && (numberFirst || params.at(0, 0, 1) == 1)) return modsField(params, 1);
  return {0, kPress, false};
}

class Decoder {
 public:
  Decoder(std::string_view bytes, bool endOfBurst, std::uint8_t modifiersHeld, bool inPaste)
      : in_(bytes), endOfBurst_(endOfBurst), held_(modifiersHeld), inPaste_(inPaste) {}

  DecodedInput run() {
    std::size_t pos = 0;
    while (pos < in_.size()) {
      const std::size_t length = inPaste_ ? pasteText(pos) : unitAt(pos);
      if (length == 0) break;
      pos += length;
    }
    return {std::move(events_), pos, inPaste_};
  }

 private:
  // Each unit decoder returns the length of what it took at `pos`, or 0 when
  // the bytes there are a cut beginning that must wait for more (never at
  // the end of a burst).
  std::size_t unitAt(std::size_t pos) { return in_[pos] == kEsc ? escape(pos) : text(pos); }

  std::size_t escape(std::size_t pos);
  std::size_t csi(std::size_t pos);
  std::size_t dispatchCsi(std::size_t pos, std::size_t length, const Params& params, char final);
  std::size_t ss3(std::size_t pos);
  std::size_t linuxFunctionKey(std::size_t pos);
  std::size_t pasteText(std::size_t pos);
  std::size_t text(std::size_t pos);

  void controlCode(std::uint8_t byte);
  void typed(char32_t c, int mods);
  void tildeSequence(const Params& params, int extraMods);
  void kittyKey(const Params& params);
  void keyCode(int code, char32_t shifted, char32_t base, int mods);
  void keypadKey(int code, int mods);
  void modifierKey(int code, const Mods& mods);
  std::size_t pastedKeys(std::string_view text, bool ended);
  void emit(Keystroke key);
  void report(InputEvent::Kind kind, std::uint8_t shiftState = 0);
  std::uint8_t pcShift(int mods) const;

  std::size_t rest(std::size_t pos) const { return in_.size() - pos; }
  // A cut sequence: wait for more, or at the end of a burst drop it.
  std::size_t cut(std::size_t pos) const { return endOfBurst_ ? rest(pos) : 0; }

  std::string_view in_;
  bool endOfBurst_;
  std::uint8_t held_;
  bool inPaste_;        // between a paste's start marker and its end marker
  int prefixMods_ = 0;  // Alt from an ESC before the key being decoded
  std::vector<InputEvent> events_;
};

std::size_t Decoder::escape(std::size_t pos) {
  if (pos + 1 == in_.size()) {
    if (!endOfBurst_) return 0;
    emit(namedKey(Named::kEscape));
    return 1;
  }
  const char next = in_[pos + 1];
  if (next == '[' || next == 'O') {
    if (pos + 2 == in_.size()) {
      if (!endOfBurst_) return 0;
      typed(static_cast<unsigned char>(next), kModAlt);
      return 2;
    }
    return next == '[' ? csi(pos) : ss3(pos);
  }
  // ESC ESC is Alt with a key that starts with ESC itself (rxvt's Alt+Up is
  // ESC ESC [ A); otherwise the first ESC is an Esc of its own. Alone in a
  // burst the two are one Esc without Alt: Esc pressed twice quickly must not
  // look like Alt held.
  if (next == kEsc) {
    if (pos + 2 == in_.size()) {
      if (!endOfBurst_) return 0;
      emit(namedKey(Named::kEscape));
      return 2;
    }
    if (in_[pos + 2] != '[' && in_[pos + 2] != 'O') {
      emit(namedKey(Named::kEscape));
      return 1;
    }
  }
  prefixMods_ = kModAlt;
  const std::size_t length = unitAt(pos + 1);
  prefixMods_ = 0;
  return length == 0 ? 0 : length + 1;
}

std::size_t Decoder::csi(std::size_t pos) {
  const std::size_t start = pos + 2;
  if (in_[start] == '[') return linuxFunctionKey(pos);
  std::size_t j = start;
  bool digitsOnly = true;
  while (j < in_.size()) {
    const auto byte = static_cast<unsigned char>(in_[j]);
    if (byte == '$' && digitsOnly && j > start) break;  // rxvt ends Shift forms with '$'
    if (byte < 0x20 || byte > 0x3F) break;
    digitsOnly = digitsOnly && byte >= '0' && byte <= '9';
    ++j;
  }
  if (j - pos > kMaxSequence) {  // noise: skipped as far as it has come
    if (j < in_.size() && in_[j] >= 0x40 && in_[j] <= 0x7E) ++j;
    return j - pos;
  }
  if (j == in_.size()) return cut(pos);
  const char final = in_[j];
  if (final != '$' && (final < 0x40 || final > 0x7E)) {
    if (j > start) return j - pos;  // broken off by a control character, which comes next
    typed('[', kModAlt);
    return 2;
  }
  const std::size_t length = j + 1 - pos;
  Params params;
  if (length > kMaxSequence || !params.parse(in_.substr(start, j - start))) return length;
  return dispatchCsi(pos, length, params, final);
}

std::size_t Decoder::dispatchCsi(std::size_t pos, std::size_t length, const Params& params, char final) {
  if (params.prefix == '?' && params.intermediate == 0) {
    if (final == 'u') report(InputEvent::Kind::kKittySupported);
    if (final == 'c') report(InputEvent::Kind::kDeviceAttributes);
    return length;
  }
  if (params.prefix != 0 || params.intermediate != 0) return length;  // SGR mouse and other reports
  Named key{};
  bool keypad = false;
  switch (final) {
    case 'u':
      kittyKey(params);
      return length;
    case '~':
      if (params.count == 1 && params.at(0, 0, 0) == 200) {
        inPaste_ = true;  // the paste's text follows
        return length;
      }
      tildeSequence(params, 0);
      return length;
    case '$':
      tildeSequence(params, kModShift);
      return length;
    case '^':
    case '@':
      if (params.count == 1) tildeSequence(params, final == '^' ? kModCtrl : kModCtrl | kModShift);
      return length;
    case 'M':  // an X10 mouse report carries three raw bytes
      if (params.count != 0) return length;
      return rest(pos) >= length + 3 ? length + 3 : cut(pos);
    case 'Z': {
      const Mods mods = trailingMods(params, false);
      if (mods.valid && mods.event != kRelease) emit(namedKey(Named::kTab, mods.bits | kModShift));
      return length;
    }
    default:
      break;
  }
  if (rxvtArrow(final, key)) {
    if (params.count == 0) emit(namedKey(key, kModShift));
  } else if (letterKey(final, key, keypad)) {
    const Mods mods = trailingMods(params, false);
    if (mods.valid && mods.event != kRelease) emit(namedKey(key, mods.bits, keypad));
  }
  return length;  // focus reports and everything unknown go without a trace
}

void Decoder::tildeSequence(const Params& params, int extraMods) {
  const int number = params.at(0, 0, -1);
  if (number == 27 && params.count == 3) {  // xterm's modifyOtherKeys: CSI 27;m;code~
    const Mods mods = modsField(params, 1);
    if (mods.valid && mods.event != kRelease) keyCode(params.at(2, 0, -1), 0, 0, mods.bits);
    return;
  }
  Named key{};
  int keyMods = 0;
  bool keypad = false;
  if (!tildeKey(number, key, keyMods, keypad)) return;
  const Mods mods = trailingMods(params, true);
  if (mods.valid && mods.event != kRelease) emit(namedKey(key, mods.bits | keyMods | extraMods, keypad));
}

std::size_t Decoder::ss3(std::size_t pos) {
  const std::size_t start = pos + 2;
  std::size_t j = start;
  while (j < in_.size() && in_[j] >= 0x30 && in_[j] <= 0x3F) ++j;
  if (j - pos > kMaxSequence) {
    if (j < in_.size() && in_[j] >= 0x40 && in_[j] <= 0x7E) ++j;
    return j - pos;
  }
  if (j == in_.size()) return cut(pos);
  const char final = in_[j];
  if (final < 0x40 || final > 0x7E) {
    if (j > start) return j - pos;
    typed('O', kModAlt);
    return 2;
  }
  const std::size_t length = j + 1 - pos;
  Params params;
  if (!params.parse(in_.substr(start, j - start)) || params.prefix != 0) return length;
  const Mods mods = trailingMods(params, false);
  if (!mods.valid || mods.event == kRelease) return length;
  Named key{};
  bool keypad = false;
  // The keypad in application mode: SS3 p..y are the digits.
  constexpr std::string_view kKeypadFinals = "pqrstuvwxyjklmnoX";
  constexpr std::string_view kKeypadCharacters = "0123456789*+,-./=";
  if (letterKey(final, key, keypad)) {
    emit(namedKey(key, mods.bits, keypad));
  } else if (rxvtArrow(final, key)) {
    emit(namedKey(key, mods.bits | kModCtrl));
  } else if (final == 'M') {
    emit(namedKey(Named::kEnter, mods.bits, true));
  } else if (std::size_t at = kKeypadFinals.find(final); at != std::string_view::npos) {
    emit(characterKey(static_cast<unsigned char>(kKeypadCharacters[at]), mods.bits, 0, true));
  }
  return length;
}

// The Linux console's F1..F5: ESC [ [ A .. ESC [ [ E.
std::size_t Decoder::linuxFunctionKey(std::size_t pos) {
  if (rest(pos) < 4) return cut(pos);
  const char key = in_[pos + 3];
  if (key >= 'A' && key <= 'E') {
    emit(namedKey(functionKey(key - 'A' + 1)));
    return 4;
  }
  return key >= 0x20 && key < 0x7F ? 4 : 3;
}

// The text of a bracketed paste, up to its end marker. The keys come as the
// bytes do, however they are cut into bursts: what has come is delivered
// at once, but for a tail that may be the start of the end marker, which
// waits for the bytes after it. Only the end marker ends a paste, at the
// end of a burst as well.
std::size_t Decoder::pasteText(std::size_t pos) {
  const std::string_view rest = in_.substr(pos);
  if (const std::size_t stop = rest.find(kPasteEnd); stop != std::string_view::npos) {
    pastedKeys(rest.substr(0, stop), true);
    inPaste_ = false;
    return stop + kPasteEnd.size();
  }
  std::size_t markerStart = std::min(rest.size(), kPasteEnd.size() - 1);
  while (markerStart > 0 && !kPasteEnd.starts_with(rest.substr(rest.size() - markerStart))) --markerStart;
  return pastedKeys(rest.substr(0, rest.size() - markerStart), false);
}

// Pasted text is delivered as it stands, so that a line break is an Enter
// (never Ctrl+J) and no ESC in it starts a key; other control codes are
// dropped. Returns the bytes used: unless the paste `ended` with the text,
// a CR at its end (the first half of a CR LF?) and a character cut off at
// its end wait for what follows them.
std::size_t Decoder::pastedKeys(std::string_view text, bool ended) {
  std::size_t used = 0;
  while (used < text.size()) {
    const std::string_view rest = text.substr(used);
    const auto byte = static_cast<unsigned char>(rest[0]);
    std::size_t length = 1;
    Keystroke key;
    if (byte == '\r' || byte == '\n') {
      if (byte == '\r' && rest.size() == 1 && !ended) return used;
      if (byte == '\r' && rest.size() > 1 && rest[1] == '\n') length = 2;
      key = namedKey(Named::kEnter);
    } else if (byte == '\t') {
      key = namedKey(Named::kTab);
    } else if (byte >= 0x20 && byte != 0x7F) {
      const cp852::Utf8Char ch = cp852::decodeUtf8(rest);
      if (ch.length == 0) return ended ? text.size() : used;
      length = ch.length;
      if (ch.valid) key = characterKey(ch.code, 0, 0);
    }
    if (key.isNamed || key.character != 0) {
      key.pasted = true;
      emit(key);
    }
    used += length;
  }
  return used;
}

std::size_t Decoder::text(std::size_t pos) {
  const auto byte = static_cast<unsigned char>(in_[pos]);
  if (byte < 0x20 || byte == 0x7F) {
    controlCode(byte);
    return 1;
  }
  const cp852::Utf8Char ch = cp852::decodeUtf8(in_.substr(pos));
  if (ch.length == 0) return cut(pos);
  if (ch.valid) typed(ch.code, 0);
  return ch.length;
}

void Decoder::controlCode(std::uint8_t byte) {
  switch (byte) {
    case '\r':
      emit(namedKey(Named::kEnter));
      return;
    case '\t':
      emit(namedKey(Named::kTab));
      return;
    case 0x08:
    case 0x7F:
      emit(namedKey(Named::kBackspace));
      return;
    case 0x00:
      emit(characterKey(' ', kModCtrl, ' '));
      return;
    case 0x1C:
      emit(characterKey('\\', kModCtrl, '\\'));
      return;
    case 0x1D:
      emit(characterKey(']', kModCtrl, ']'));
      return;
    case 0x1E:
      emit(characterKey('6', kModCtrl, '6'));
      return;
    case 0x1F:
      emit(characterKey('-', kModCtrl, '-'));
      return;
    default: {
      const char32_t letter = 'a' + byte - 1;  // Ctrl+A .. Ctrl+Z, Ctrl+J included
      emit(characterKey(letter, kModCtrl, letter));
    }
  }
}

void Decoder::typed(char32_t c, int mods) {
  emit(characterKey(c, mods | (typedWithShift(c) ? kModShift : 0), unshiftedKey(c)));
}

// A kitty key event: CSI code[:shifted[:base]] [; mods[:event] [; text]] u.
void Decoder::kittyKey(const Params& params) {
  const int code = params.at(0, 0, -1);
  const Mods mods = modsField(params, 1);
  if (code < 0 || !mods.valid || params.count > 3) return;
  if ((code >= kCapsLockKey && code <= kNumLockKey) || (code >= kLeftShiftKey && code <= kLastModifierKey)) {
    modifierKey(code, mods);
    return;
  }
  if (mods.event == kRelease) return;
  const char32_t shifted = static_cast<char32_t>(params.at(0, 1, 0));
  const char32_t base = static_cast<char32_t>(params.at(0, 2, 0));
  // The text a key types wins over the key: it knows the layout, AltGr and
  // Caps Lock. Alt and Ctrl still give their codes. Code 0 is text alone.
  const bool textKey = code == 0 || (code >= 32 && code != 127 && (code < kKeypadFirst || code > kKeypadLast));
  bool textSent = false;
  if (params.count == 3 && textKey) {
    const char32_t shortcut = base != 0 ? base : code != 0 ? unshiftedKey(static_cast<char32_t>(code)) : 0;
    for (std::size_t part = 0; part < params.parts[2]; ++part) {
      if (int ch = params.at(2, part, -1); ch >= 32) {
        emit(characterKey(static_cast<char32_t>(ch), mods.bits, shortcut));
        textSent = true;
      }
    }
  }
  if (!textSent) keyCode(code, shifted, base, mods.bits);
}

// A key by its Unicode number (kitty, xterm's modifyOtherKeys).
void Decoder::keyCode(int code, char32_t shifted, char32_t base, int mods) {
  switch (code) {
    case 13:
      emit(namedKey(Named::kEnter, mods));
      return;
    case 9:
      emit(namedKey(Named::kTab, mods));
      return;
    case 8:
    case 127:
      emit(namedKey(Named::kBackspace, mods));
      return;
    case 27:
      emit(namedKey(Named::kEscape, mods));
      return;
    default:
      break;
  }
  if (code >= kKeypadFirst && code <= kKeypadLast) {
    keypadKey(code, mods);
    return;
  }
  // Other control codes, other private-use keys (media, F13 and up) and
  // numbers beyond Unicode are no PC keys.
  if (code < 32 || (code >= 0xE000 && code <= 0xF8FF) || code > 0x10FFFF) return;
  const auto key = static_cast<char32_t>(code);
  char32_t ch = key;
  if (mods & kModShift) ch = shifted != 0 ? shifted : shiftedKey(key);
  if ((mods & kModCapsLock) && letterCase(ch) != 0) ch = otherCase(ch);
  emit(characterKey(ch, mods, base != 0 ? base : unshiftedKey(key)));
}

void Decoder::keypadKey(int code, int mods) {
  // KP_0 .. KP_9, KP_DECIMAL, DIVIDE, MULTIPLY, SUBTRACT, ADD, ENTER, EQUAL,
  // SEPARATOR; then the keys NumLock off gives.
  constexpr std::string_view kCharacters = "0123456789./*-+\r=,";
  constexpr std::array<Named, 11> kNavigation = {Named::kLeft,   Named::kRight,    Named::kUp,   Named::kDown,
                                                 Named::kPageUp, Named::kPageDown, Named::kHome, Named::kEnd,
                                                 Named::kInsert, Named::kDelete,   Named::kBegin};
  const auto index = static_cast<std::size_t>(code - kKeypadFirst);
  if (index >= kCharacters.size()) {
    emit(namedKey(kNavigation[index - kCharacters.size()], mods, true));
  } else if (kCharacters[index] == '\r') {
    emit(namedKey(Named::kEnter, mods, true));
  } else {
    emit(characterKey(static_cast<unsigned char>(kCharacters[index]), mods, 0, true));
  }
}

// A modifier key went down or up. The key's own Shift, Ctrl or Alt follows
// its press and release events alone: a terminal may report a release with
// the released modifier's bit still set (kitty does), and a Shift bit does not
// say which Shift key it is. The modifier field only takes away the other
// modifiers that it shows not held, whose releases went to another window;
// Caps Lock, a lock rather than a held key, is as the field says.
void Decoder::modifierKey(int code, const Mods& mods) {
  constexpr std::uint8_t kShifts = shift::kLeftShift | shift::kRightShift;
  std::uint8_t bit = 0;
  std::uint8_t kind = 0;  // the bits of the same modifier, both sides
  switch (code) {
    case kLeftShiftKey:
      bit = shift::kLeftShift;
      kind = kShifts;
      break;
    case kRightShiftKey:
      bit = shift::kRightShift;
      kind = kShifts;
      break;
    case kLeftControlKey:
    case kRightControlKey:
      bit = kind = shift::kCtrl;
      break;
    case kLeftAltKey:
    case kRightAltKey:
      bit = kind = shift::kAlt;
      break;
    default:
      break;
  }
  std::uint8_t state = held_ & (kShifts | shift::kCtrl | shift::kAlt);
  if (kind != kShifts && !(mods.bits & kModShift)) state &= ~kShifts;
  if (kind != shift::kCtrl && !(mods.bits & kModCtrl)) state &= ~shift::kCtrl;
  if (kind != shift::kAlt && !(mods.bits & kModAlt)) state &= ~shift::kAlt;
  state = mods.event != kRelease ? state | bit : state & ~bit;
  if (mods.bits & kModCapsLock) state |= shift::kCapsLock;
  // The events after this one in the same bytes start from here.
  held_ = state;
  report(InputEvent::Kind::kModifiers, state);
}

std::uint8_t Decoder::pcShift(int mods) const {
  std::uint8_t bits = 0;
  if (mods & kModShift) {
    const std::uint8_t side = held_ & (shift::kLeftShift | shift::kRightShift);
    bits |= side != 0 ? side : shift::kRightShift;
  }
  if (mods & kModCtrl) bits |= shift::kCtrl;
  if (mods & kModAlt) bits |= shift::kAlt;
  if (mods & kModCapsLock) bits |= shift::kCapsLock;
  return bits;
}

void Decoder::emit(Keystroke key) {
  if (!key.pasted) key.mods |= prefixMods_;
  PcCode code;
  if (key.isNamed) {
    const auto& codes = kNamedCodes[static_cast<std::size_t>(key.key)];
    code = (key.mods & kModAlt)     ? codes[3]
           : (key.mods & kModCtrl)  ? codes[2]
           : (key.mods & kModShift) ? codes[1]
                                    : codes[0];
  } else {
    if (key.shortcutKey != 0 && (key.mods & kModAlt)) {
      if (int scan = altScanCode(key.shortcutKey); scan != 0) code = ext(scan);
    } else if (key.shortcutKey != 0 && (key.mods & kModCtrl)) {
      code = ctrlCode(key.shortcutKey);
    }
    if (code.none()) {
      const int byte = cp852::fromUnicode(key.character);
      if (byte < 32 || byte == 127) return;  // a character CP852 lacks, or a control code
      code = chr(byte);
    }
  }
  InputEvent event;
  event.charCode = code.charCode;
  event.scanCode = code.scanCode;
  event.shift = pcShift(key.mods);
  event.keypad = key.keypad;
  event.pasted = key.pasted;
  events_.push_back(event);
}

void Decoder::report(InputEvent::Kind kind, std::uint8_t shiftState) {
  InputEvent event;
  event.kind = kind;
  event.shift = shiftState;
  events_.push_back(event);
}

}  // namespace

DecodedInput decodeInput(std::string_view bytes, bool endOfBurst, std::uint8_t modifiersHeld, bool inPaste) {
  return Decoder(bytes, endOfBurst, modifiersHeld, inPaste).run();
}
