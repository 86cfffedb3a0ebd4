#include "console/keyboard.h"

#include "console/break_question.h"
#include "foundation/build_flavour.h"

HelpHook HelpKeyHook = DefaultHelpHook;

void DefaultHelpHook(uint16_t) {}

namespace {

void (*g_sleep_hook)(int32_t) = nullptr;
void (*g_tone_hook)(int, int) = nullptr;

constexpr int kPollMs = 10;

bool IsHelpKey(uint16_t key) {
  return key == kKeyF1 || key == kKeyShiftF1 || key == kKeyCtrlF1 || key == kKeyAltF1;
}

// A request to stop ends the pause at once; the caller's next break check answers it.
void RealSleep(int32_t ms) { Console().sleep_ms(ms, BreakPending); }

}  // namespace

uint16_t ReadKeyCode() {
  for (;;) {
    CheckBreak();
    KeyRecord record;
    if (!Console().read_key(kPollMs, record)) continue;  // nothing yet, or a mouse press
    const uint16_t key = KeyCodeOf(record);
    if (IsHelpKey(key)) {
      HelpKeyHook(key);
      return 0;
    }
    return key;
  }
}

bool IsKeyWaiting() {
  CheckBreak();
  KeyRecord record;
  Console().peek_key(record);
  return record.status == kKeyComplete;
}

uint16_t WaitForKey() {
  if constexpr (kDosFlavour) {
    // The DOS console looks at the keyboard with a peek between sleeps, so a Ctrl-C or
    // Ctrl-Break waiting there raises the break question before any key is read.
    while (!IsKeyWaiting()) {
      if (!Console().can_read()) break;  // nothing can come: the read answers Esc
      WaitMilliseconds(kPollMs);
    }
  }
  // ReadKeyCode polls in steps of 10 ms and handles a break request between them; with no
  // input possible it returns Esc at once.
  return ReadKeyCode();
}

void PlayTone(int frequency, int duration_ms) {
  if (g_tone_hook) {
    g_tone_hook(frequency, duration_ms);
    return;
  }
  Console().tone(frequency, duration_ms);
}

void BeepError() { PlayTone(440, 30); }

void WaitMilliseconds(int32_t ms) {
  Console().refresh(true);
  if (g_sleep_hook) g_sleep_hook(ms);
  else RealSleep(ms);
}

void DisplayPause(int32_t ms) {
  if (Console().headless()) return;
  WaitMilliseconds(ms);
}

void SetSleepHook(void (*sleep)(int32_t ms)) { g_sleep_hook = sleep; }

void SetToneHook(void (*tone)(int frequency, int duration_ms)) { g_tone_hook = tone; }
