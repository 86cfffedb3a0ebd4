// Keys, tones and waits of the console.
//
// A key code is the character code, or the scan code shifted left by 8 for an extended key
// (platform/key_codes.h lists the codes). Every key wait draws the pending screen changes
// first and is a point where a break request (break_question.h) is handled.
#pragma once

#include <cstdint>

#include "platform/console_platform.h"

constexpr uint16_t kKeyCtrlT = 0x0014;
constexpr uint16_t kKeyCtrlW = 0x0017;
constexpr uint16_t kKeyCtrlY = 0x0019;
constexpr uint16_t kKeyF2 = 0x3C00;
constexpr uint16_t kKeyF3 = 0x3D00;
constexpr uint16_t kKeyShiftF1 = 0x5400;
constexpr uint16_t kKeyCtrlF1 = 0x5E00;
constexpr uint16_t kKeyAltF1 = 0x6800;

// Called with the key code of F1, Shift-F1, Ctrl-F1 and Alt-F1; those keys then read as 0.
using HelpHook = void (*)(uint16_t key);
extern HelpHook HelpKeyHook;
void DefaultHelpHook(uint16_t key);

// Waits for one keystroke and returns its code (0 for a help key). With no input possible
// (headless) it returns Esc at once.
uint16_t ReadKeyCode();
// True when a complete keystroke waits; the key stays waiting.
bool IsKeyWaiting();
// Waits until a key is waiting (polling every 10 ms) and returns ReadKeyCode.
uint16_t WaitForKey();

// One tone: where a terminal is attached one BEL and a wait of the tone's length (a frequency
// of 18 Hz or less is a rest: only the wait); headless nothing.
void PlayTone(int frequency, int duration_ms);
// The refusal sound: 440 Hz for 30 ms.
void BeepError();
// Sleeps (pending screen changes are drawn first).
void WaitMilliseconds(int32_t ms);
// A pause that only keeps something in view for a person: skipped headless.
void DisplayPause(int32_t ms);

// For tests: replace the sleep and the tone (nullptr: the real ones).
void SetSleepHook(void (*sleep)(int32_t ms));
void SetToneHook(void (*tone)(int frequency, int duration_ms));
