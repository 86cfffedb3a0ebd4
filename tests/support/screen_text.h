// What the console shows on its screen model, for tests that check it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/screen.h"

// The characters of a screen row (0-based) from column `col`, `n` cells.
inline std::string RowText(int row, int col = 0, int n = kScreenCols) {
  std::string s;
  for (int c = col; c < col + n && c < kScreenCols; ++c) s += static_cast<char>(Screen().cells[row][c].ch);
  return s;
}

inline uint8_t AttrAt(int row, int col) { return Screen().cells[row][col].attr; }
inline uint8_t CharAt(int row, int col) { return Screen().cells[row][col].ch; }

// The whole screen, a line a row.
inline std::string ScreenText() {
  std::string text;
  for (int row = 0; row < kScreenRows; ++row) text += RowText(row) + '\n';
  return text;
}
