// The 80 x 25 text screen in memory.
//
// Every window, box, editor and progress routine draws into this array of cells (a CP437
// character byte and a PC attribute byte). Nothing else writes to the terminal: the terminal
// driver (terminal.h) shows the array when a terminal is attached. Tests read it directly.
#pragma once

#include <cstdint>

constexpr int kScreenCols = 80;
constexpr int kScreenRows = 25;

struct ScreenCell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const ScreenCell&) const = default;
};

struct ScreenModel {
  ScreenCell cells[kScreenRows][kScreenCols];
  int cursor_row = 0;  // 0-based
  int cursor_col = 0;  // 0-based
  int cursor_start = 6, cursor_end = 7;  // cursor shape (scan lines)
  bool cursor_visible = true;
  uint64_t generation = 0;  // bumped on every change, so the renderer knows when to draw
};

// The screen. Read it freely (tests do); change it only through the routines below, which
// keep the renderer informed and take the lock the renderer's thread uses.
ScreenModel& Screen();

// Cell string routines on 0-based positions; anything outside the screen is clipped.
void ScreenWriteCells(int row, int col, const ScreenCell* cells, int count);
void ScreenReadCells(int row, int col, ScreenCell* out, int count);
void ScreenFillCell(int row, int col, ScreenCell cell, int count);
// Scrolls the rectangle up by `lines` rows, filling the freed rows with `fill`.
void ScreenScrollUp(int top, int left, int bottom, int right, int lines, ScreenCell fill);
void ScreenSetCursor(int row, int col);
void ScreenGetCursor(int& row, int& col);
void ScreenSetCursorShape(int start, int end);
void ScreenShowCursor(bool visible);
// Clears the whole screen to blank cells with attribute 07h.
void ScreenClear();

// The change counter, read under the lock.
uint64_t ScreenGeneration();
// A consistent copy of the whole screen, for the renderer.
void ScreenSnapshot(ScreenModel& out);
// Writes a whole saved screen back (cells and cursor).
void ScreenRestore(const ScreenModel& saved);
