// Screen helpers and a clean console for the console unit tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/console_windows.h"
#include "console/keyboard.h"
#include "platform/screen.h"
#include "platform/terminal.h"

// The characters of a screen row (0-based) from column `col`, `n` cells.
inline std::string RowText(int row, int col = 0, int n = kScreenCols) {
  std::string s;
  for (int c = col; c < col + n && c < kScreenCols; ++c) s += static_cast<char>(Screen().cells[row][c].ch);
  return s;
}

inline uint8_t AttrAt(int row, int col) { return Screen().cells[row][col].attr; }
inline uint8_t CharAt(int row, int col) { return Screen().cells[row][col].ch; }

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TerminalForceHeadless(true);
    ClearScriptedInput();
    SetScriptTap(nullptr);
    SetSleepHook(nullptr);
    SetToneHook(nullptr);
    CloseAllWindows();
    ScreenClear();
  }
  void TearDown() override {
    CloseAllWindows();
    ClearScriptedInput();
    SetScriptTap(nullptr);
    SetSleepHook(nullptr);
    SetToneHook(nullptr);
  }
};
