// The terminal driver: shows the screen model on a real terminal and decodes its input.
//
// With standard output on a terminal: raw mode, the alternate screen, CP437 drawn as UTF-8,
// the 16 PC colours, updates batched (at most every 50 ms and at every key wait), and the
// terminal restored on every ending. Without one ("headless": cron, CI, a pipe) nothing is
// drawn, no key is ever waiting, and a wait for a key returns Esc at once.
//
// Key codes are the PC's: the character code, or the scan code shifted left by 8 for an
// extended key (arrows, Home/End, PgUp/PgDn, Ins/Del, F1-F10, Alt+letter). Backspace is 08h.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/key_codes.h"

// True when standard output is not a terminal (or the driver was forced headless).
bool TerminalHeadless();
// For tests: force headless mode on or off regardless of standard output.
void TerminalForceHeadless(bool headless);

// Takes the terminal (raw mode, alternate screen) when one is attached; restores it at exit,
// on signals and on crashes that can be caught. Safe to call more than once.
void TerminalStart();
// Gives the terminal back as it was. Safe to call more than once.
void TerminalStop();
// Draws what changed on the screen model; batched to at most every 50 ms unless `force`.
void TerminalRefresh(bool force = false);

// Mouse reporting (xterm, button-1 presses) on or off.
void TerminalEnableMouse(bool on);

// True while the driver owns a terminal (started, not headless, not suspended).
bool TerminalActive();
// True when a key can come: scripted input waits, or the terminal's input is open.
bool TerminalCanRead();
// One BEL to the terminal; nothing when no terminal is active.
void TerminalBell();
// Around a child program: gives the terminal back in its normal mode (the screen stays as
// drawn) and takes it again afterwards with a full redraw, since the child drew behind the
// screen model's back.
void TerminalSuspend();
void TerminalResume();

// Input. Headless (and with no scripted input): no key waiting, and a wait for a key gets Esc.
// The same holds when no input can come (standard input is not a terminal or has ended),
// so no wait can hang.
// KeyWaiting: a complete keystroke waits (never half an escape sequence).
bool KeyWaiting();
// KeyWaiting that also tells which key waits (it stays waiting).
bool PeekKey(uint16_t& key);
// Drops typed-ahead input and scripted input.
void FlushKeys();
// Waits up to `timeout_ms` (negative: no limit) for a key or mouse press; draws pending
// screen changes first. Returns kind kNone when the time ran out or a signal arrived.
// With no input possible it returns the Esc key at once.
InputEvent ReadInputEvent(int timeout_ms);

// For tests: scripted input that the input routines deliver before anything else.
void PushScriptedInput(const std::vector<InputEvent>& events);
void PushScriptedKeys(const std::vector<uint16_t>& keys);
void ClearScriptedInput();
// For tests: called each time a scripted event is taken, before it is delivered, so a test can
// look at the screen as the user sees it at that key (nullptr: none).
void SetScriptTap(void (*tap)());
