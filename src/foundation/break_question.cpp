#include "foundation/break_question.h"

#include <atomic>

#include "foundation/message_box.h"
#include "foundation/run_halt.h"
#include "platform/signals.h"
#include "platform/terminal.h"

const std::string_view AbortQuestionText = "\x03" "Do you want abbort this session ?";

namespace {

constexpr int kUserBreak = 253;

std::atomic<int> g_request = 0;  // Ctrl-C, Ctrl-Break or kill-process seen
std::atomic<int> g_hangup = 0;   // the terminal went away
bool g_question_open = false;
bool g_enabled = true;

void OnSignal(int sig) {
  if (sig == StopSignalNumber(StopSignal::kHangUp)) g_hangup = 1;
  else g_request = 1;
}

// The question can only be answered where keys can be read.
bool CanAsk() { return !TerminalHeadless() && TerminalCanRead(); }

}  // namespace

void InstallBreakHandling() {
  // A call that waits when a signal comes is ended, not restarted: the flag is seen at once.
  for (StopSignal sig : {StopSignal::kInterrupt, StopSignal::kQuit, StopSignal::kTerminate,
                         StopSignal::kHangUp})
    CatchStopSignal(sig, OnSignal);
}

bool BreakPending() { return g_request || g_hangup; }

void CheckBreak() {
  if (!BreakPending() || g_question_open || !g_enabled) return;
  if (g_hangup || !CanAsk()) {
    g_hangup = 0;
    g_request = 0;
    HaltRun(kUserBreak);
  }
  g_request = 0;
  ConfirmAbortOnSignal();
}

void ConfirmAbortOnSignal() {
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
  if (answer == 0) HaltRun(kUserBreak);
}

void SetBreakQuestionEnabled(bool enabled) { g_enabled = enabled; }
