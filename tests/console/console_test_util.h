// Screen helpers and a clean console for the console unit tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/console_windows.h"
#include "console/keyboard.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "support/screen_text.h"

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
