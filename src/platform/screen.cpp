/*
 * Keeps the one screen array and guards it with a single mutex. Drawing routines lock, clip to the
 * screen, change cells and bump the generation; a call clipped to nothing leaves the counter
 * alone. The mutex is not recursive, so a routine holding it must not call another that locks.
 */
#include "platform/screen.h"

#include <algorithm>
#include <mutex>

namespace {

ScreenModel g_screen;
std::mutex g_lock;

bool InRow(int row) { return row >= 0 && row < kScreenRows; }

// Clips a run of `count` cells at (row, col) to the row; returns the first column and
// shortens count and the offset into the source.
bool Clip(int row, int& col, int& count, int& skip) {
  skip = 0;
  if (!InRow(row) || count <= 0) return false;
  // With col -3 and count 10, skip becomes 3, count 7 and col 0. The count must be reduced before
  // col is zeroed.
  if (col < 0) {
    skip = -col;
    count += col;
    col = 0;
  }
  if (col >= kScreenCols || count <= 0) return false;
  count = std::min(count, kScreenCols - col);
  return true;
}

}  // namespace

ScreenModel& Screen() { return g_screen; }

void ScreenWriteCells(int row, int col, const ScreenCell* cells, int count) {
  int skip;
  std::lock_guard<std::mutex> guard(g_lock);
  if (!Clip(row, col, count, skip)) return;
  std::copy(cells + skip, cells + skip + count, &g_screen.cells[row][col]);
  ++g_screen.generation;
}

void ScreenReadCells(int row, int col, ScreenCell* out, int count) {
  int skip;
  std::lock_guard<std::mutex> guard(g_lock);
  // Clip shortens count, so the requested length is kept for blanking the caller's whole buffer.
  int wanted = count;
  int c = col;
  if (!Clip(row, c, count, skip)) {
    std::fill(out, out + std::max(wanted, 0), ScreenCell{});
    return;
  }
  // Blanks go in first and the visible part over them: 5 cells read from column 78 give two real
  // cells and three blanks.
  std::fill(out, out + wanted, ScreenCell{});
  std::copy(&g_screen.cells[row][c], &g_screen.cells[row][c] + count, out + skip);
}

void ScreenFillCell(int row, int col, ScreenCell cell, int count) {
  int skip;
  std::lock_guard<std::mutex> guard(g_lock);
  if (!Clip(row, col, count, skip)) return;
  std::fill(&g_screen.cells[row][col], &g_screen.cells[row][col] + count, cell);
  ++g_screen.generation;
}

void ScreenScrollUp(int top, int left, int bottom, int right, int lines, ScreenCell fill) {
  std::lock_guard<std::mutex> guard(g_lock);
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, kScreenRows - 1);
  right = std::min(right, kScreenCols - 1);
  if (top > bottom || left > right || lines <= 0) return;
  int width = right - left + 1;
  for (int r = top; r <= bottom; ++r) {
    int from = r + lines;
    if (from <= bottom) {
      std::copy(&g_screen.cells[from][left], &g_screen.cells[from][left] + width,
                &g_screen.cells[r][left]);
    } else {
      std::fill(&g_screen.cells[r][left], &g_screen.cells[r][left] + width, fill);
    }
  }
  ++g_screen.generation;
}

void ScreenSetCursor(int row, int col) {
  std::lock_guard<std::mutex> guard(g_lock);
  // Stored unclipped; RenderScreen clamps the position when it draws.
  g_screen.cursor_row = row;
  g_screen.cursor_col = col;
  ++g_screen.generation;
}

void ScreenGetCursor(int& row, int& col) {
  std::lock_guard<std::mutex> guard(g_lock);
  row = g_screen.cursor_row;
  col = g_screen.cursor_col;
}

void ScreenSetCursorShape(int start, int end) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_screen.cursor_start = start;
  g_screen.cursor_end = end;
  ++g_screen.generation;
}

void ScreenShowCursor(bool visible) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_screen.cursor_visible = visible;
  ++g_screen.generation;
}

void ScreenClear() {
  std::lock_guard<std::mutex> guard(g_lock);
  for (auto& row : g_screen.cells) std::fill(std::begin(row), std::end(row), ScreenCell{});
  ++g_screen.generation;
}

uint64_t ScreenGeneration() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_screen.generation;
}

void ScreenSnapshot(ScreenModel& out) {
  std::lock_guard<std::mutex> guard(g_lock);
  out = g_screen;
}

void ScreenRestore(const ScreenModel& saved) {
  std::lock_guard<std::mutex> guard(g_lock);
  // The counter must not go back with the saved copy: restoring generation 5 over 9 gives 10,
  // which still reads as a change.
  uint64_t gen = g_screen.generation;
  g_screen = saved;
  g_screen.generation = gen + 1;
}
