// The PC BIOS and the few DOS services that the DOS flavour's code calls, emulated on Linux.
//
// Video memory is the 80 x 25 cell array of the screen model (screen.h), the one the terminal
// renderer draws: the cell at row r, column c (0-based) is at byte offset (r x 80 + c) x 2 of
// the text segment, its character first, its attribute second; a run continues into the next
// row past column 79. The keyboard is a BIOS-style buffer of key words (scan code high,
// character low) that the terminal's key decoder feeds, with a non-destructive peek. SIGINT
// puts the Ctrl-C key word 2E03h into it, SIGQUIT the Ctrl-Break word 0000h (after setting the
// BIOS break flag and calling the INT 1Bh handler, as the keyboard interrupt does).
//
// The DOS services answer as plain DOS 6.22 with no multitasker: no DESQview, no time-slice
// release call, not an OS/2 DOS box; the program runs in protected mode under a DPMI host.
#pragma once

#include <cstdint>

constexpr uint16_t kColourTextSegment = 0xB800;
constexpr uint16_t kMonoTextSegment = 0xB000;
constexpr uint32_t kVideoMemoryBytes = 4000;

// BIOS data area: the CRT controller port at 0040h:0063h (3D4h: a colour adapter) and the
// break flag byte at 0040h:0071h (bit 7 set by Ctrl-Break).
uint16_t BiosCrtControllerPort();
uint8_t BiosBreakFlag();
void SetBiosBreakFlag(uint8_t value);

// Video memory at a byte offset of the text segment. Reads past its end give 0; writes past it
// are dropped.
void VideoMemoryRead(uint32_t offset, uint8_t* out, uint32_t bytes);
void VideoMemoryWrite(uint32_t offset, const uint8_t* in, uint32_t bytes);

// INT 10h. Cursor type: CH start line, CL end line; bit 5 of CH set (CX = FFFFh) hides it.
void Int10SetCursorType(uint16_t cx);
void Int10SetCursorPos(uint8_t row, uint8_t col);
void Int10GetCursorPos(uint8_t& row, uint8_t& col);
// AH = 6: scrolls the rectangle up by `lines` (0 blanks all of it); the new rows are blanks in
// `attr`.
void Int10ScrollUp(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                   uint8_t right);

// INT 16h, AH = 0: takes the next key word, waiting for one. A keyboard that can never deliver
// (no terminal, input closed) answers Esc (011Bh), so no wait hangs.
uint16_t Int16ReadKey();
// INT 16h, AH = 1: the next key word without taking it; false when none waits.
bool Int16PollKey(uint16_t& word);
// Waits up to `timeout_ms` for a key word; true when one waits.
bool BiosWaitForKeyWord(int timeout_ms);
// What the keyboard interrupt does with a keystroke: appends its key word.
void BiosPutKeyWord(uint16_t word);
// The key word of a PC key code (the scan code of an ordinary key from the US layout).
uint16_t KeyWordOf(uint16_t code);
constexpr uint16_t kCtrlCKeyWord = 0x2E03;
constexpr uint16_t kCtrlBreakKeyWord = 0x0000;

// The Ctrl-Break interrupt (INT 1Bh): called in signal context, so it may only touch the break
// flag byte.
using InterruptHandler = void (*)();
InterruptHandler GetInt1BVector();
void SetInt1BVector(InterruptHandler handler);
// SIGINT and SIGQUIT become the Ctrl-C and Ctrl-Break keys from now on.
void BiosCatchBreakSignals();

// INT 15h, AH = 86h: waits `microseconds`.
void Int15Wait(uint32_t microseconds);
// INT 28h, the DOS idle call: nothing to give away here.
void Int28Idle();
// Ports of the PC speaker: 61h (bit 0 timer gate, bit 1 speaker data), 43h (timer mode),
// 42h (channel 2 divisor, low byte then high byte). Turning both bits of 61h on starts a tone:
// a BEL where a terminal is attached.
void PortOut(uint16_t port, uint8_t value);
uint8_t PortIn(uint16_t port);

// What the emulation has done, for tests.
struct BiosCounters {
  uint32_t tones_started = 0;
  uint64_t waited_us = 0;
  uint16_t last_divisor = 0;
};
BiosCounters& BiosStats();
// For tests: empties the key buffer, clears the break flag and the counters.
void BiosReset();

// DOS services.
constexpr uint8_t kEmulatedDosMajor = 6;
constexpr uint8_t kEmulatedDosMinor = 22;
// INT 21h, AH = 30h: AL the major, AH the minor version.
uint16_t Int21GetVersion();
// INT 21h, AX = 2B01h with CX:DX = "DESQ": AL afterwards (FFh: no DESQview), BX its version.
uint8_t Int21DesqviewCheck(uint16_t& bx);
// INT 2Fh, AX = 1680h: AL afterwards (80h: the time-slice release call is not there).
uint8_t Int2FTimeSliceCheck();
// INT 21h, AH = 67h: the number of files the program may keep open; the soft limit of open
// files is raised to it, or to the hard limit when that is lower. The result is not reported.
void Int21SetHandleCount(uint16_t count);
