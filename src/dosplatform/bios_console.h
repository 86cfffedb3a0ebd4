// The DOS console: keyboard, video, waits and tones through the BIOS and video memory, in the
// place of the native console platform, and the Ctrl-C / Ctrl-Break handling of DOS.
//
// Each routine takes what the console asks of its platform and answers through the emulated
// BIOS (platform/emulated_bios.h). No BIOS result is tested; writes outside the 80 x 25 screen
// are not refused (callers keep to the screen).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/console_platform.h"

// Keyboard. A waiting Ctrl-C (character 03h) or Ctrl-Break (key word 0000h) found by a peek is
// read away and raises the break question; the peek then reports no key.
void ReadKeyRecordBios(KeyRecord& key);
void PeekKeyRecordBios(KeyRecord& key);
void FlushKeyboardBios();

// Waits and tones.
void DelayBios(uint32_t milliseconds);
// A frequency above 18 Hz sounds the speaker for the duration; 18 Hz or less is a rest.
void BeepSpeaker(unsigned frequency, uint32_t milliseconds);

// Video: the text segment (B800h on a colour adapter, B000h on a monochrome one) and its size.
struct VideoBuffer {
  uint16_t segment = 0;
  uint16_t offset = 0;
  uint16_t size = 0;
};
VideoBuffer GetVideoBufferBios();
// Cursor shape: `attribute` -1 hides the cursor (CX = FFFFh).
void SetCursorTypeBios(uint8_t start_line, uint8_t end_line, int attribute);
void SetCursorPosBios(uint8_t row, uint8_t column);
void GetCursorPosBios(uint8_t& row, uint8_t& column);
// Cell strings of `bytes` bytes (2 a cell) at (row, column); runs continue past column 79.
void ReadCellsDirect(uint8_t* buffer, uint16_t bytes, uint8_t row, uint8_t column);
void WriteCellsDirect(const uint8_t* buffer, uint16_t bytes, uint8_t row, uint8_t column);
// One cell (character, attribute) `count` times from (row, column) on; 0 writes nothing.
void WriteCellRepeatedDirect(const uint8_t cell[2], uint16_t count, uint8_t row, uint8_t column);
// Scrolls the rectangle up by `lines`; the new rows are blanks in the fill cell's attribute (the
// fill character is not used).
void ScrollUpBios(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t lines,
                  const uint8_t fill_cell[2]);
// The byte offset of a cell in video memory.
uint32_t GetVideoCellAddress(uint8_t row, uint8_t column);

// The console table that these routines make up.
const ConsolePlatform& BiosConsolePlatform();

// The steps of the console unit that the DOS twins run around their own (set by the console
// unit before InitConsoleUnitDos).
struct DosConsoleUnitSteps {
  void (*unit_start)() = nullptr;      // the console unit start without its break handling
  void (*unit_end)() = nullptr;        // the console unit's exit steps
  void (*write_text)(std::string_view text, bool wrap) = nullptr;  // the window text writer
  int16_t (*ask_break_question)() = nullptr;  // 0 Yes, 1 No, -1 Esc
  void (*end_with_user_break)() = nullptr;    // ends the run with exit code 253
};
void SetDosConsoleUnitSteps(const DosConsoleUnitSteps& steps);

// Console unit start of the DOS build: the BIOS console table in place, the unit's own start,
// the video buffer taken from the BIOS, the INT 1Bh vector saved and replaced by
// HandleBreakInterrupt, Ctrl-C and Ctrl-Break arriving as keys. No signal handler asks.
void InitConsoleUnitDos();
// Puts the saved INT 1Bh vector back, then runs the console unit's exit steps.
void RestoreScreenAtExitDos();
// The window text writer followed by the keyboard check: a waiting key is read and dropped
// (a Ctrl-C or Ctrl-Break among them raises the break question), one per write.
void WriteWindowTextDos(std::string_view text, bool wrap);
// The INT 1Bh handler: clears the BIOS break flag.
void HandleBreakInterrupt();
// The break question; a second call while it is shown returns at once. Yes ends the run with
// 253; No or Esc lets the work go on. Returns 0.
int ConfirmAbortDos();
// True while the question is shown.
bool BreakQuestionShownDos();
// Around a child program: the saved interrupt vectors in, and back afterwards.
void SwapInterruptVectorsDos();
