#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

void PrintTo(const InputEvent& e, std::ostream* out) {
  *out << "{kind " << static_cast<int>(e.kind) << " char " << int{e.charCode} << " scan " << int{e.scanCode}
       << " shift 0x" << std::hex << int{e.shift} << std::dec << (e.keypad ? " keypad" : "")
       << (e.pasted ? " pasted" : "") << "}";
}

namespace {

constexpr int R = 0x01;  // right Shift
constexpr int L = 0x02;  // left Shift
constexpr int C = 0x04;  // Ctrl
constexpr int A = 0x08;  // Alt
constexpr int Caps = 0x40;

InputEvent key(int ch, int shift = 0) {
  InputEvent e;
  e.charCode = static_cast<std::uint8_t>(ch);
  e.shift = static_cast<std::uint8_t>(shift);
  return e;
}

InputEvent ext(int scan, int shift = 0) {
  InputEvent e;
  e.scanCode = static_cast<std::uint8_t>(scan);
  e.shift = static_cast<std::uint8_t>(shift);
  return e;
}

InputEvent pad(InputEvent e) {
  e.keypad = true;
  return e;
}

InputEvent pasted(int ch) {
  InputEvent e = key(ch);
  e.pasted = true;
  return e;
}

InputEvent report(InputEvent::Kind kind, int shift = 0) {
  InputEvent e;
  e.kind = kind;
  e.shift = static_cast<std::uint8_t>(shift);
  return e;
}

InputEvent modifiers(int shift) { return report(InputEvent::Kind::kModifiers, shift); }

std::string visible(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0x1b) {
      out += "ESC";
    } else if (byte < 0x20 || byte >= 0x7f) {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

struct Case {
  std::string_view bytes;
  std::vector<InputEvent> events;
  std::uint8_t held = 0;         // modifiersHeld
  bool needsEndOfBurst = false;  // only a pause tells it from the start of a longer sequence
};

// One key or report each; none is a prefix of a longer one.
const std::vector<Case>& sequences() {
  static const std::vector<Case> cases = {
      // xterm: CSI and SS3 cursor keys with modifier parameters
      {"\x1b[A", {ext(72)}},
      {"\x1bOA", {ext(72)}},
      {"\x1b[B", {ext(80)}},
      {"\x1b[1;2A", {ext(72, R)}},
      {"\x1b[1;2D", {ext(75, R)}},
      {"\x1b[1;5D", {ext(115, C)}},
      {"\x1b[1;6C", {ext(116, C | R)}},
      {"\x1b[1;3C", {ext(157, A)}},
      {"\x1b[1;5A", {ext(141, C)}},
      {"\x1b[1;5B", {ext(145, C)}},
      {"\x1b[H", {ext(71)}},
      {"\x1b[F", {ext(79)}},
      {"\x1b[1;2H", {ext(71, R)}},
      {"\x1b[1;5H", {ext(119, C)}},
      {"\x1b[1;5F", {ext(117, C)}},
      {"\x1b[5~", {ext(73)}},
      {"\x1b[6;2~", {ext(81, R)}},
      {"\x1b[5;5~", {ext(132, C)}},
      {"\x1b[6;5~", {ext(118, C)}},
      {"\x1b[5;3~", {ext(153, A)}},
      {"\x1b[2~", {ext(82)}},
      {"\x1b[3~", {ext(83)}},
      {"\x1b[2;5~", {ext(4, C)}},
      {"\x1b[2;2~", {ext(5, R)}},
      {"\x1b[3;2~", {ext(6, R)}},
      {"\x1bOP", {ext(59)}},
      {"\x1bOS", {ext(62)}},
      {"\x1b[1;2P", {ext(84, R)}},
      {"\x1b[1;5Q", {ext(95, C)}},
      {"\x1b[1;2R", {ext(86, R)}},
      {"\x1b[1;3S", {ext(107, A)}},
      {"\x1b[15~", {ext(63)}},
      {"\x1b[15;5~", {ext(98, C)}},
      {"\x1b[20~", {ext(67)}},
      {"\x1b[21~", {ext(68)}},
      {"\x1b[21;3~", {ext(113, A)}},
      {"\x1b[23~", {ext(133)}},
      {"\x1b[24;2~", {ext(136, R)}},
      {"\x1b[Z", {ext(15, R)}},
      {"\x1b[E", {pad(ext(76))}},
      {"\x1bO2P", {ext(84, R)}},  // older xterm: the modifier inside SS3
      // xterm modifyOtherKeys
      {"\x1b[27;5;13~", {key(10, C)}},
      {"\x1b[27;2;13~", {key(13, R)}},
      {"\x1b[27;6;65~", {key(1, C | R)}},
      // VT220 and the Linux console
      {"\x1b[11~", {ext(59)}},
      {"\x1b[14~", {ext(62)}},
      {"\x1b[1~", {ext(71)}},
      {"\x1b[4~", {ext(79)}},
      {"\x1b[[A", {ext(59)}},
      {"\x1b[[E", {ext(63)}},
      {"\x1b[25~", {ext(86, R)}},
      {"\x1b[34~", {ext(93, R)}},
      // rxvt
      {"\x1b[a", {ext(72, R)}},
      {"\x1b[d", {ext(75, R)}},
      {"\x1bOd", {ext(115, C)}},
      {"\x1bOc", {ext(116, C)}},
      {"\x1b[7~", {ext(71)}},
      {"\x1b[8~", {ext(79)}},
      {"\x1b[7$", {ext(71, R)}},
      {"\x1b[8^", {ext(117, C)}},
      {"\x1b[2$", {ext(5, R)}},
      {"\x1b[3$", {ext(6, R)}},
      {"\x1b[2^", {ext(4, C)}},
      {"\x1b[5@", {ext(132, C | R)}},
      {"\x1b[11^", {ext(94, C)}},
      {"\x1b[23$", {ext(135, R)}},
      {"\x1b\x1b[A", {ext(152, A)}},
      {"\x1b\x1bOP", {ext(104, A)}},
      // ESC before a key is Alt
      {"\x1bs", {ext(31, A)}},
      {"\x1bS", {ext(31, A | R)}},
      {"\033c", {ext(46, A)}},
      {"\x1bn", {ext(49, A)}},
      {"\x1bx", {ext(45, A)}},
      {"\0331", {ext(120, A)}},
      {"\x1b!", {ext(120, A | R)}},
      {"\0330", {ext(129, A)}},
      {"\x1b-", {ext(130, A)}},
      {"\x1b\r", {ext(28, A)}},
      {"\x1b\t", {ext(165, A)}},
      {"\x1b\x7f", {ext(14, A)}},
      {"\x1b\x13", {ext(31, C | A)}},
      {"\x1b\xc4\x8d", {key(0x9F, A)}},
      {"\x1b", {key(27)}, 0, true},
      {"\x1b\x1b", {key(27)}, 0, true},  // Esc twice in a burst: one Esc, no Alt
      {"\x1b\x1bs", {key(27), ext(31, A)}},
      {"\x1b[", {ext(26, A)}, 0, true},
      {"\x1bO", {ext(24, A | R)}, 0, true},
      // text and control codes
      {"a", {key('a')}},
      {"A", {key('A', R)}},
      {"1", {key('1')}},
      {"!", {key('!', R)}},
      {"\"", {key('"', R)}},
      {"~", {key('~', R)}},
      {" ", {key(' ')}},
      {"\xc4\x8d", {key(0x9F)}},      // č
      {"\xc4\x8c", {key(0xAC, R)}},   // Č
      {"\xc5\x99", {key(0xFD)}},      // ř
      {"\xc5\xaf", {key(0x85)}},      // ů
      {"\xc3\xa1", {key(0xA0)}},      // á
      {"\xe2\x82\xac", {}},           // € is not in the code page
      {"\xe2\x95\x94", {key(0xC9)}},  // ╔
      {"\r", {key(13)}},
      {"\t", {key(9)}},
      {"\x7f", {key(8)}},
      {"\x08", {key(8)}},
      {"\x01", {key(1, C)}},
      {"\x1a", {key(26, C)}},
      {"\x0a", {key(10, C)}},
      {std::string_view("\0", 1), {key(' ', C)}},
      {"\x1d", {key(29, C)}},
      // kitty: answers to the start-up queries
      {"\x1b[?15u", {report(InputEvent::Kind::kKittySupported)}},
      {"\x1b[?0u", {report(InputEvent::Kind::kKittySupported)}},
      {"\x1b[?62;22c", {report(InputEvent::Kind::kDeviceAttributes)}},
      {"\x1b[?1;2c", {report(InputEvent::Kind::kDeviceAttributes)}},
      // kitty key events
      {"\x1b[97u", {key('a')}},
      {"\x1b[97;1:1u", {key('a')}},
      {"\x1b[97;1:2u", {key('a')}},
      {"\x1b[97;1:3u", {}},
      {"\x1b[1;2:3Z", {}},  // releases give nothing: Shift+Tab
      {"\x1b[97:65;2u", {key('A', R)}},
      {"\x1b[97:65;2u", {key('A', L)}, L},
      {"\x1b[97:65;2u", {key('A', R)}, R},
      {"\x1b[97;2u", {key('A', R)}},  // no alternate key: the US shift
      {"\x1b[49:33;2u", {key('!', R)}},
      {"\x1b[49;2u", {key('!', R)}},
      {"\x1b[97;65u", {key('A', Caps)}},
      {"\x1b[97:65;66u", {key('a', R | Caps)}},
      {"\x1b[269;65u", {key(0xAC, Caps)}},  // č key with Caps Lock
      {"\x1b[97;5u", {key(1, C)}},
      {"\x1b[97:65;6u", {key(1, C | R)}},
      {"\x1b[115;3u", {ext(31, A)}},
      {"\x1b[115;3u", {ext(31, A)}, L},  // the event says Shift is no longer down
      {"\x1b[99;3u", {ext(46, A)}},
      {"\x1b[50;5u", {ext(3, C)}},
      {"\x1b[13u", {key(13)}},
      {"\x1b[13;5u", {key(10, C)}},
      {"\x1b[13;3u", {ext(28, A)}},
      {"\x1b[9u", {key(9)}},
      {"\x1b[9;2u", {ext(15, R)}},
      {"\x1b[127u", {key(8)}},
      {"\x1b[27u", {key(27)}},
      {"\x1b[27;3u", {key(27, A)}},
      {"\x1b[32;5u", {key(' ', C)}},
      {"\x1b[1;5:1D", {ext(115, C)}},
      {"\x1b[1;2:1C", {ext(77, L)}, L},  // the Shift kitty saw go down
      {"\x1b[127;5u", {key(127, C)}},    // Ctrl+Backspace gives DEL, as on the PC
      {"\x1b[1;1:2B", {ext(80)}},
      {"\x1b[1;1:3A", {}},
      {"\x1b[3;2:2~", {ext(6, R)}},
      {"\x1b[2;1:3~", {}},
      {"\x1b[1;4:3P", {}},
      {"\x1b[13~", {ext(61)}},
      {"\x1b[57376u", {}},  // F13: no PC key
      {"\x1b[57428u", {}},  // a media key
      // kitty: the text a key types
      {"\x1b[118;;64u", {key('@')}},  // AltGr+V on a Czech layout
      {"\x1b[97;2;65u", {key('A', R)}},
      {"\x1b[0;;269u", {key(0x9F)}},
      {"\x1b[283::50;3u", {ext(121, A)}},  // Alt with the key of 2 on a Czech layout
      {"\x1b[1089::99;5u", {key(3, C)}},   // Ctrl with the key of C on a Cyrillic layout
      {"\x1b[97;;8364u", {}},              // a text CP852 lacks
      // kitty: modifier keys
      {"\x1b[57441;2u", {modifiers(L)}},
      {"\x1b[57441;1:3u", {modifiers(0)}, L},
      {"\x1b[57447;2u", {modifiers(R)}},
      {"\x1b[57443;3u", {modifiers(A)}},
      {"\x1b[57443;1:3u", {modifiers(0)}, A},
      {"\x1b[57449;3u", {modifiers(A)}},
      {"\x1b[57442;5u", {modifiers(C)}},
      {"\x1b[57448;1:3u", {modifiers(0)}, C},
      {"\x1b[57443;4u", {modifiers(A | L)}, L},  // Alt with left Shift: the layout toggle
      {"\x1b[57441;4u", {modifiers(A | L)}, A},
      {"\x1b[57447;4u", {modifiers(A | R)}, A},
      {"\x1b[57443;1u", {modifiers(A)}},         // a terminal that reports the state before the press
      {"\x1b[57441;1u", {modifiers(L | R)}, R},  // the other Shift stays down
      {"\x1b[57447;1u", {modifiers(L | R)}, L},
      {"\x1b[57441;2:3u", {modifiers(R)}, L | R},  // right Shift still down
      {"\x1b[57441;2:3u", {modifiers(0)}, L},      // kitty: a release carries its own bit
      {"\x1b[57447;2:3u", {modifiers(0)}, R},
      {"\x1b[57443;3:3u", {modifiers(0)}, A},
      {"\x1b[57443;4:3u", {modifiers(L)}, A | L},
      {"\x1b[57447;4:3u", {modifiers(A)}, A | R},  // not the left Shift: no layout toggle
      {"\x1b[57441;2u", {modifiers(L)}, C | A},    // Ctrl and Alt were released elsewhere
      {"\x1b[57441;2:2u", {modifiers(L)}, L},
      {"\x1b[57358;65u", {modifiers(Caps)}},
      {"\x1b[57358;1:3u", {modifiers(0)}},
      {"\x1b[57444;9u", {modifiers(0)}},  // Super: no PC bit
      // kitty: keypad
      {"\x1b[57399u", {pad(key('0'))}},
      {"\x1b[57400;129u", {pad(key('1'))}},
      {"\x1b[57400;129;49u", {pad(key('1'))}},
      {"\x1b[57409u", {pad(key('.'))}},
      {"\x1b[57410u", {pad(key('/'))}},
      {"\x1b[57411u", {pad(key('*'))}},
      {"\x1b[57412u", {pad(key('-'))}},
      {"\x1b[57413u", {pad(key('+'))}},
      {"\x1b[57414u", {pad(key(13))}},
      {"\x1b[57417u", {pad(ext(75))}},
      {"\x1b[57420u", {pad(ext(80))}},
      {"\x1b[57423;5u", {pad(ext(119, C))}},
      {"\x1b[57425u", {pad(ext(82))}},
      {"\x1b[57426;2u", {pad(ext(6, R))}},
      {"\x1b[57427u", {pad(ext(76))}},
      {"\x1b[57427~", {pad(ext(76))}},
      {"\x1b[57399;1:3u", {}},
      // SS3 keypad in application mode
      {"\x1bOp", {pad(key('0'))}},
      {"\x1bOy", {pad(key('9'))}},
      {"\x1bOM", {pad(key(13))}},
      {"\x1bOo", {pad(key('/'))}},
      {"\x1bOj", {pad(key('*'))}},
      {"\x1bOk", {pad(key('+'))}},
      {"\x1bOm", {pad(key('-'))}},
      {"\x1bOn", {pad(key('.'))}},
      // swallowed: mouse, focus, other reports, unknown keys
      {"\x1b[<0;10;5M", {}},
      {"\x1b[<0;10;5m", {}},
      {"\x1b[M !!", {}},
      {"\x1b[32;10;5M", {}},
      {"\x1b[I", {}},
      {"\x1b[O", {}},
      {"\x1b[>1;10;0c", {}},
      {"\x1b[?2004;2$y", {}},
      {"\x1b[12;40R", {}},
      {"\x1b[201~", {}},
      {"\x1b[99~", {}},
      {"\x1b[1;5X", {}},
      {"\x1bO~", {}},
      {"\x1b[[Z", {}},
      // bracketed paste
      {"\x1b[200~ab\x1b[201~", {pasted('a'), pasted('b')}},
      {"\x1b[200~x\ny\r\nz\rw\x1b[201~",
       {pasted('x'), pasted(13), pasted('y'), pasted(13), pasted('z'), pasted(13), pasted('w')}},
      {"\x1b[200~A!\t\xc4\x8d\x1b[B\x01\x1b[201~",
       {pasted('A'), pasted('!'), pasted(9), pasted(0x9F), pasted('['), pasted('B')}},
      {"\x1b[200~\x1b[201~", {}},
  };
  return cases;
}

std::vector<InputEvent> decodeAll(std::string_view bytes, bool endOfBurst, std::uint8_t held, std::size_t* consumed) {
  DecodedInput out = decodeInput(bytes, endOfBurst, held);
  *consumed = out.consumed;
  return out.events;
}

TEST(KeyDecoder, DecodesEachSequence) {
  for (const Case& c : sequences()) {
    SCOPED_TRACE(visible(c.bytes));
    std::size_t consumed = 0;
    if (c.needsEndOfBurst) {
      EXPECT_TRUE(decodeAll(c.bytes, false, c.held, &consumed).empty());
      EXPECT_EQ(consumed, 0u);
    } else {
      EXPECT_EQ(decodeAll(c.bytes, false, c.held, &consumed), c.events);
      EXPECT_EQ(consumed, c.bytes.size());
    }
    EXPECT_EQ(decodeAll(c.bytes, true, c.held, &consumed), c.events);
    EXPECT_EQ(consumed, c.bytes.size());
  }
}

constexpr std::string_view kPasteStart = "\x1b[200~";

TEST(KeyDecoder, KeepsEveryCutPrefixUntilItIsComplete) {
  for (const Case& c : sequences()) {
    // A paste's keys come as its bytes do (below); only the start marker waits.
    const std::size_t whole = c.bytes.starts_with(kPasteStart) ? kPasteStart.size() : c.bytes.size();
    for (std::size_t length = 1; length < whole; ++length) {
      const std::string_view prefix = c.bytes.substr(0, length);
      SCOPED_TRACE(visible(prefix));
      std::size_t consumed = 99;
      EXPECT_TRUE(decodeAll(prefix, false, c.held, &consumed).empty());
      EXPECT_EQ(consumed, 0u);
    }
  }
}

TEST(KeyDecoder, DecodesSequencesOneAfterAnother) {
  std::string all;
  std::vector<InputEvent> expected;
  for (const Case& c : sequences()) {
    if (c.needsEndOfBurst || c.held != 0) continue;
    // A modifier key's event starts from the state the one before left.
    if (std::ranges::any_of(c.events, [](const InputEvent& e) { return e.kind == InputEvent::Kind::kModifiers; })) {
      continue;
    }
    all += c.bytes;
    expected.insert(expected.end(), c.events.begin(), c.events.end());
  }
  std::size_t consumed = 0;
  EXPECT_EQ(decodeAll(all, false, 0, &consumed), expected);
  EXPECT_EQ(consumed, all.size());
}

TEST(KeyDecoder, AltGesturesFromKittyModifierEvents) {
  // The modifier keys' own events, as kitty sends them: the modifier field of
  // a release still holds the released key's bit.
  struct Gesture {
    std::string_view name;
    std::vector<std::string_view> events;
    std::vector<std::uint8_t> states;
  } gestures[] = {
      {"Alt alone", {"\x1b[57443;3u", "\x1b[57443;3:3u"}, {A, 0}},
      {"Alt with left Shift, Shift released first",
       {"\x1b[57443;3u", "\x1b[57441;4u", "\x1b[57441;4:3u", "\x1b[57443;3:3u"},
       {A, A | L, A, 0}},
      {"Alt with left Shift, Alt released first",
       {"\x1b[57443;3u", "\x1b[57441;4u", "\x1b[57443;4:3u", "\x1b[57441;2:3u"},
       {A, A | L, L, 0}},
      {"Alt with right Shift, Shift released first",
       {"\x1b[57443;3u", "\x1b[57447;4u", "\x1b[57447;4:3u", "\x1b[57443;3:3u"},
       {A, A | R, A, 0}},
      {"both Shift keys, right released first",
       {"\x1b[57441;2u", "\x1b[57447;2u", "\x1b[57447;2:3u", "\x1b[57441;2:3u"},
       {L, L | R, L, 0}},
      {"a terminal that reports the state after the event",
       {"\x1b[57443;3u", "\x1b[57441;4u", "\x1b[57441;3:3u", "\x1b[57443;1:3u"},
       {A, A | L, A, 0}},
  };
  for (const Gesture& gesture : gestures) {
    // One event at a time, and all of them in one burst.
    std::uint8_t held = 0;
    std::vector<std::uint8_t> states;
    std::string burst;
    for (std::string_view bytes : gesture.events) {
      DecodedInput out = decodeInput(bytes, false, held);
      ASSERT_EQ(out.events.size(), 1u) << visible(bytes);
      ASSERT_EQ(out.events[0].kind, InputEvent::Kind::kModifiers);
      held = out.events[0].shift;
      states.push_back(held);
      burst += bytes;
    }
    EXPECT_EQ(states, gesture.states) << gesture.name;
    std::vector<std::uint8_t> burstStates;
    for (const InputEvent& event : decodeInput(burst, false).events) burstStates.push_back(event.shift);
    EXPECT_EQ(burstStates, gesture.states) << gesture.name << " in one burst";
  }
  // A key after a modifier key in the same burst has that modifier's side.
  EXPECT_EQ(decodeInput("\x1b[57441;2u\x1b[97;2u", false).events, (std::vector<InputEvent>{modifiers(L), key('A', L)}));
}

TEST(KeyDecoder, DropsMalformedAndOverlongSequences) {
  const std::string longCsi = "\x1b[" + std::string(100, '1') + "~x";
  const std::string longCut = "\x1b[" + std::string(70, '1');
  const std::string longSs3 = "\x1bO" + std::string(70, '1') + "Px";
  // A field holds 16 parts; a 17th makes the sequence noise.
  std::string manyParts = "\x1b[97";
  for (int k = 1; k < 16; ++k) manyParts += ":97";
  const std::string tooManyParts = manyParts + ":97u";
  manyParts += "u";
  struct Malformed {
    std::string_view bytes;
    bool endOfBurst;
    std::vector<InputEvent> events;
    std::size_t consumed;
  } cases[] = {
      {longCsi, false, {key('x')}, longCsi.size()},
      {longCut, false, {}, longCut.size()},  // past the cap it is noise, not a key still arriving
      {longSs3, false, {key('x')}, longSs3.size()},
      {"\x1b[1;5", true, {}, 5},                      // cut off at the end of a burst
      {"\x1b[1;\rx", false, {key(13), key('x')}, 6},  // broken off by a control code
      {"\x1b[1;2\x1b[B", false, {ext(80)}, 8},
      {"\x1b[1;2;3;4;5;6;7;8;9A", false, {}, 20},  // too many fields
      {manyParts, false, {key('a')}, manyParts.size()},
      {tooManyParts, false, {}, tooManyParts.size()},
      {"\x1bO1\rx", false, {key(13), key('x')}, 5},  // SS3 broken off: no Alt+O
      {"\x1b[1;0A", false, {}, 6},                   // a modifier field below 1
      {"\x1b[97;1:4u", false, {}, 9},                // no such event type
      {"\x1b[99999999999u", false, {}, 14},
      {"\x1b[1<A", false, {}, 5},
      {"\x1b[\x01", false, {ext(26, A), key(1, C)}, 3},
      {"\xff"
       "a\x80"
       "b",
       false,
       {key('a'), key('b')},
       4},
      {"\xc0\xaf", false, {}, 2},      // overlong form of '/'
      {"\xed\xa0\x80", false, {}, 3},  // a surrogate
      {"a\xc4", false, {key('a')}, 1},
      {"a\xc4", true, {key('a')}, 2},
      {"\x1b[M !", false, {}, 0},
      {"\x1b[M !", true, {}, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(visible(c.bytes));
    std::size_t consumed = 0;
    EXPECT_EQ(decodeAll(c.bytes, c.endOfBurst, 0, &consumed), c.events);
    EXPECT_EQ(consumed, c.consumed);
  }
}

// A paste is one paste however its bytes are cut into bursts and whatever
// the pause between them: every key comes once, as pasted text, and none of
// its text is taken for typed keys. Only the start marker, like any key's
// sequence, must come whole within a burst.
TEST(KeyDecoder, APasteCutIntoBurstsAnywhereIsOnePaste) {
  std::vector<Case> pastes;
  for (const Case& c : sequences()) {
    if (c.bytes.starts_with(kPasteStart)) pastes.push_back(c);
  }
  pastes.push_back({"\x1b[200~\xc4\x8d\r\n\r\x1b[201~x", {pasted(0x9F), pasted(13), pasted(13), key('x')}});
  pastes.push_back({"\x1b[200~\x1b[20\x1b[201~\x1b[A", {pasted('['), pasted('2'), pasted('0'), ext(72)}});
  for (const Case& c : pastes) {
    const std::size_t pasteEnd = c.bytes.find("\x1b[201~") + 6;
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      // A pause inside the paste; the keys after it are typed as any are.
      const bool inside = cut >= kPasteStart.size() && cut <= pasteEnd;
      for (bool pause : {false, inside}) {
        SCOPED_TRACE(visible(c.bytes.substr(0, cut)) + (pause ? " pause " : " ") + visible(c.bytes.substr(cut)));
        const DecodedInput first = decodeInput(c.bytes.substr(0, cut), pause);
        if (cut < kPasteStart.size()) {
          EXPECT_TRUE(first.events.empty());
          EXPECT_EQ(first.consumed, 0u);
        }
        const std::string_view rest = c.bytes.substr(first.consumed);
        const DecodedInput second = decodeInput(rest, false, 0, first.inPaste);
        std::vector<InputEvent> events = first.events;
        events.insert(events.end(), second.events.begin(), second.events.end());
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(second.consumed, rest.size());
        EXPECT_FALSE(second.inPaste);
      }
    }
  }
}

TEST(KeyDecoder, APasteGoesOnUntilItsEndMarker) {
  const std::string longPaste = std::string(kPasteStart) + std::string(70000, 'x');
  struct Open {
    std::string_view bytes;
    bool inPaste;  // the bytes go on with a paste
    std::vector<InputEvent> events;
    std::size_t consumed;
    bool stillInPaste;
  } cases[] = {
      {"\x1b[200~abc", false, {pasted('a'), pasted('b'), pasted('c')}, 9, true},
      {"\x1b[200~abc\x1b[20", false, {pasted('a'), pasted('b'), pasted('c')}, 9, true},
      {"x\x1b[201~y", true, {pasted('x'), key('y')}, 8, false},
      {"\x1b[A\x1b\x1b\x03", true, {pasted('['), pasted('A')}, 6, true},  // no key starts in a paste
      {"x\r", true, {pasted('x')}, 1, true},                              // maybe CR LF
      {"x\xc4", true, {pasted('x')}, 1, true},
      {"\x1b[201", true, {}, 0, true},
      {"\x1b[2x", true, {pasted('['), pasted('2'), pasted('x')}, 4, true},
      {longPaste, false, std::vector<InputEvent>(70000, pasted('x')), longPaste.size(), true},
  };
  for (const Open& c : cases) {
    for (bool endOfBurst : {false, true}) {
      SCOPED_TRACE(visible(c.bytes.substr(0, 40)) + (endOfBurst ? " at the end of a burst" : ""));
      const DecodedInput out = decodeInput(c.bytes, endOfBurst, 0, c.inPaste);
      EXPECT_EQ(out.events, c.events);
      EXPECT_EQ(out.consumed, c.consumed);
      EXPECT_EQ(out.inPaste, c.stillInPaste);
    }
  }
}

// Garbage in arbitrary pieces, as a terminal layer feeds it: nothing beyond
// what was given is consumed, every key is either a character or an extended
// code, and at the end of the burst everything is used up.
TEST(KeyDecoder, GarbageNeverConsumesMoreThanGiven) {
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  constexpr std::string_view kAlphabet = "\x1b[O;:0123456789~u$^@ABCDHPZa?<>Mc\r\t\x7f\xc4\x8d\xe2\x82\x80\xff";
  for (int round = 0; round < 300; ++round) {
    std::string input;
    const std::size_t length = next() % 200;
    for (std::size_t i = 0; i < length; ++i) {
      input += next() % 4 == 0 ? static_cast<char>(next() & 0xFF) : kAlphabet[next() % kAlphabet.size()];
    }
    std::string pending;
    std::size_t fed = 0;
    bool inPaste = false;
    while (fed < input.size()) {
      const std::size_t piece = 1 + next() % 9;
      pending += input.substr(fed, piece);
      fed += piece;
      const DecodedInput out = decodeInput(pending, false, static_cast<std::uint8_t>(next() & 0x4F), inPaste);
      inPaste = out.inPaste;
      ASSERT_LE(out.consumed, pending.size()) << visible(input);
      for (const InputEvent& e : out.events) {
        if (e.kind == InputEvent::Kind::kKey) {
          EXPECT_TRUE((e.charCode == 0) != (e.scanCode == 0)) << visible(input);
        }
      }
      pending.erase(0, out.consumed);
    }
    // A paste holds back no more than a cut end marker behind a cut character.
    const DecodedInput last = decodeInput(pending, true, 0, inPaste);
    EXPECT_LE(pending.size() - last.consumed, last.inPaste ? 8u : 0u) << visible(input);
  }
}

}  // namespace
