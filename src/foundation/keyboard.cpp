#include "foundation/keyboard.h"

#include "foundation/break_question.h"
#include "platform/sleeping.h"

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
void RealSleep(int32_t ms) { SleepMilliseconds(ms, BreakPending); }

}  // namespace

uint16_t ReadKeyCode() {
  for (;;) {
    CheckBreak();
    InputEvent ev = ReadInputEvent(kPollMs);
    if (ev.kind != InputEvent::kKey) continue;  // nothing yet, or a mouse press
    if (IsHelpKey(ev.key)) {
      HelpKeyHook(ev.key);
      return 0;
    }
    return ev.key;
  }
}

bool IsKeyWaiting() {
  CheckBreak();
  return KeyWaiting();
}

uint16_t WaitForKey() {
  // ReadKeyCode polls in steps of 10 ms and handles a break request between them; with no
  // input possible it returns Esc at once.
  return ReadKeyCode();
}

void PlayTone(int frequency, int duration_ms) {
  if (g_tone_hook) {
    g_tone_hook(frequency, duration_ms);
    return;
  }
  if (!TerminalActive()) return;
  if (frequency > 18) TerminalBell();
  WaitMilliseconds(duration_ms);
}

void BeepError() { PlayTone(440, 30); }

void WaitMilliseconds(int32_t ms) {
  TerminalRefresh(true);
  if (g_sleep_hook) g_sleep_hook(ms);
  else RealSleep(ms);
}

void DisplayPause(int32_t ms) {
  if (TerminalHeadless()) return;
  WaitMilliseconds(ms);
}

void SetSleepHook(void (*sleep)(int32_t ms)) { g_sleep_hook = sleep; }

void SetToneHook(void (*tone)(int frequency, int duration_ms)) { g_tone_hook = tone; }
