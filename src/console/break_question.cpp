#include "console/break_question.h"

#include <atomic>

#include "console/message_box.h"
#include "foundation/run_halt.h"
#include "platform/console_platform.h"
#include "platform/signals.h"
#ifdef TABULON_DOS_FLAVOUR
#include "dosplatform/bios_console.h"
#endif

const std::string_view AbortQuestionText = "\x03" "Do you want abbort this session ?";

namespace {

std::atomic<int> g_request = 0;  // Ctrl-C, Ctrl-Break or kill-process seen
std::atomic<int> g_hangup = 0;   // the terminal went away
bool g_question_open = false;
bool g_enabled = true;

void OnSignal(int sig) {
  if (sig == StopSignalNumber(StopSignal::kHangUp)) g_hangup = 1;
  else g_request = 1;
}

// The question can only be answered where keys can be read.
bool CanAsk() { return !Console().headless() && Console().can_read(); }

}  // namespace

void InstallBreakHandling() {
  // A call that waits when a signal comes is ended, not restarted: the flag is seen at once.
#ifdef TABULON_DOS_FLAVOUR
  // Ctrl-C and Ctrl-Break reach the DOS console as keys (the emulated BIOS); only the
  // process-level requests stay signals.
  for (StopSignal sig : {StopSignal::kTerminate, StopSignal::kHangUp}) CatchStopSignal(sig, OnSignal);
#else
  for (StopSignal sig : {StopSignal::kInterrupt, StopSignal::kQuit, StopSignal::kTerminate,
                         StopSignal::kHangUp})
    CatchStopSignal(sig, OnSignal);
#endif
}

int16_t AskBreakQuestion() {
  if (!g_enabled) return 1;   // the run is ending: the request is dropped
  if (!CanAsk()) return 0;    // nobody can answer: a request means Yes
  return ShowMessageBox(3, "", AbortQuestionText, &YesNoButtons, 1);
}

bool BreakPending() { return g_request || g_hangup; }

void CheckBreak() {
#ifdef TABULON_DOS_FLAVOUR
  if (BreakQuestionShownDos()) return;
#endif
  if (!BreakPending() || g_question_open || !g_enabled) return;
  if (g_hangup || !CanAsk()) {
    g_hangup = 0;
    g_request = 0;
    HaltRun(ExitCode::kUserBreak);
  }
  g_request = 0;
  ConfirmAbortOnSignal();
}

void ConfirmAbortOnSignal() {
#ifdef TABULON_DOS_FLAVOUR
  g_request = 0;
  ConfirmAbortDos();
  return;
#endif
  if (g_question_open) return;
  g_question_open = true;
  int16_t answer;
  try {
    answer = ShowMessageBox(3, "", AbortQuestionText, &YesNoButtons, 1);
  } catch (...) {
    g_question_open = false;
    throw;
  }
  g_question_open = false;
  g_request = 0;  // requests that came while the question was open are answered by it
  if (answer == 0) HaltRun(ExitCode::kUserBreak);
}

void SetBreakQuestionEnabled(bool enabled) { g_enabled = enabled; }
