// The codes of the PC keyboard model that the program's key handlers test.
//
// Character codes come straight from Console::readKey; extended keys come as
// 0 followed by their scan code (namespace scan).
#pragma once

#include <cstdint>

namespace key {
inline constexpr std::uint8_t kCtrlC = 3;
inline constexpr std::uint8_t kCtrlF = 6;
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kCtrlV = 22;
inline constexpr std::uint8_t kCtrlX = 24;
inline constexpr std::uint8_t kEsc = 27;
}  // namespace key

namespace scan {
inline constexpr std::uint8_t kCtrlInsert = 4;
inline constexpr std::uint8_t kShiftInsert = 5;
// The same number is Ctrl+F as a character, so a handler must know whether a 0 came before it.
inline constexpr std::uint8_t kShiftDelete = 6;
inline constexpr std::uint8_t kShiftTab = 15;
// Alt+letter codes follow the keyboard rows, not the alphabet: the top row starts at 16 for Q, and
// R, three keys on, is 19.
inline constexpr std::uint8_t kAltR = 19;
inline constexpr std::uint8_t kAltA = 30;
inline constexpr std::uint8_t kAltS = 31;
inline constexpr std::uint8_t kAltC = 46;
inline constexpr std::uint8_t kAltN = 49;
// F1 to F10 are 58 plus the key's number, so F7 is 65.
inline constexpr std::uint8_t kF1 = 59;
inline constexpr std::uint8_t kF2 = 60;
inline constexpr std::uint8_t kF3 = 61;
inline constexpr std::uint8_t kF7 = 65;
inline constexpr std::uint8_t kF8 = 66;
inline constexpr std::uint8_t kF9 = 67;
inline constexpr std::uint8_t kF10 = 68;
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPgUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPgDn = 81;
inline constexpr std::uint8_t kDelete = 83;
inline constexpr std::uint8_t kAltF4 = 107;
// Ctrl gives the cursor keys codes of their own: a test for kLeft (75) does not catch Ctrl+Left.
inline constexpr std::uint8_t kCtrlLeft = 115;
inline constexpr std::uint8_t kCtrlRight = 116;
inline constexpr std::uint8_t kCtrlEnd = 117;
inline constexpr std::uint8_t kCtrlPgDn = 118;
inline constexpr std::uint8_t kCtrlHome = 119;
inline constexpr std::uint8_t kCtrlPgUp = 132;
}  // namespace scan
