/*
 * Drives key reading, key waits, tones and pauses with no real terminal: keys come from a script,
 * and hooks record help keys and sleeps in place of real effects.
 */
#include "console/keyboard.h"

#include <vector>

#include "console/console_test_util.h"

namespace {

class KeyboardTest : public ConsoleTest {};

TEST_F(KeyboardTest, HelpKeysGoToTheHookAndReadAsZero) {
  // Static, because the lambda has no captures and can only name a variable that outlives the
  // scope; clear() drops what an earlier run in the same process left.
  static std::vector<uint16_t> seen;
  seen.clear();
  HelpKeyHook = [](uint16_t key) { seen.push_back(key); };
  PushScriptedKeys({kKeyF1, kKeyShiftF1, kKeyCtrlF1, kKeyAltF1, kKeyF2, 0x00E0});
  std::vector<uint16_t> read;
  for (int i = 0; i < 6; ++i) read.push_back(ReadKeyCode());
  EXPECT_EQ(read, (std::vector<uint16_t>{0, 0, 0, 0, kKeyF2, 0x00E0}));
  EXPECT_EQ(seen, (std::vector<uint16_t>{kKeyF1, kKeyShiftF1, kKeyCtrlF1, kKeyAltF1}));
  HelpKeyHook = DefaultHelpHook;
}

TEST_F(KeyboardTest, HeadlessNothingWaitsAndAWaitGivesEsc) {
  EXPECT_FALSE(IsKeyWaiting());
  EXPECT_EQ(WaitForKey(), kKeyEsc);
  EXPECT_EQ(ReadKeyCode(), kKeyEsc);
  PushScriptedInput({InputEvent{InputEvent::kMouse, 0, 3, 4}});
  EXPECT_FALSE(IsKeyWaiting());  // a mouse press is not a key
  PushScriptedKeys({'k'});
  EXPECT_TRUE(IsKeyWaiting());
  EXPECT_EQ(WaitForKey(), 'k');
}

TEST_F(KeyboardTest, TonesAndDisplayPausesAreSilentHeadless) {
  static int slept = 0;
  SetSleepHook([](int32_t ms) { slept += ms; });
  PlayTone(880, 20);
  BeepError();
  DisplayPause(800);
  EXPECT_EQ(slept, 0);
  WaitMilliseconds(100);  // a wait that does work is kept
  EXPECT_EQ(slept, 100);
  TerminalForceHeadless(false);
  DisplayPause(800);
  // The 800 counts once: 100 from the wait plus 800 from the pause after headless was switched
  // off.
  EXPECT_EQ(slept, 900);
}

}  // namespace
