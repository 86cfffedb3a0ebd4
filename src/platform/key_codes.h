// PC key codes and input events.
//
// A key code is the character code, or the scan code shifted left by 8 for an extended key
// (arrows, Home/End, PgUp/PgDn, Ins/Del, F1-F10, Alt+letter). Backspace is 08h.
#pragma once

#include <cstdint>

// Extended key codes (scan code << 8).
constexpr uint16_t kKeyEsc = 0x001B;
constexpr uint16_t kKeyEnter = 0x000D;
constexpr uint16_t kKeyBackspace = 0x0008;
constexpr uint16_t kKeyTab = 0x0009;
constexpr uint16_t kKeyShiftTab = 0x0F00;
constexpr uint16_t kKeyF1 = 0x3B00;  // F1..F10 are 3Bh..44h
constexpr uint16_t kKeyF10 = 0x4400;
constexpr uint16_t kKeyHome = 0x4700;
constexpr uint16_t kKeyUp = 0x4800;
constexpr uint16_t kKeyPgUp = 0x4900;
constexpr uint16_t kKeyLeft = 0x4B00;
constexpr uint16_t kKeyRight = 0x4D00;
constexpr uint16_t kKeyEnd = 0x4F00;
constexpr uint16_t kKeyDown = 0x5000;
constexpr uint16_t kKeyPgDn = 0x5100;
constexpr uint16_t kKeyIns = 0x5200;
constexpr uint16_t kKeyDel = 0x5300;
constexpr uint16_t kKeyCtrlLeft = 0x7300;
constexpr uint16_t kKeyCtrlRight = 0x7400;
constexpr uint16_t kKeyCtrlEnd = 0x7500;
constexpr uint16_t kKeyCtrlPgDn = 0x7600;
constexpr uint16_t kKeyCtrlHome = 0x7700;
constexpr uint16_t kKeyCtrlPgUp = 0x8400;
// Alt+letter: the letter's scan code << 8 (Alt-Q 1000h ... Alt-M 3200h).
uint16_t AltKeyFor(char letter);

// One input event: a key, or a press of mouse button 1 at a 0-based screen cell.
struct InputEvent {
  enum Kind : uint8_t { kNone = 0, kMouse = 1, kKey = 2 } kind = kNone;
  uint16_t key = 0;
  int col = 0, row = 0;
};

