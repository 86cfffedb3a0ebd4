/*
 * Maps each stop request to its POSIX signal number and installs a handler or SIG_IGN for it
 * through sigaction; the file-size signal is ignored the same way.
 */
#include "platform/signals.h"

#include <signal.h>

namespace {

int NumberOf(StopSignal which) {
  switch (which) {
    case StopSignal::kInterrupt: return SIGINT;
    case StopSignal::kQuit: return SIGQUIT;
    case StopSignal::kTerminate: return SIGTERM;
    case StopSignal::kHangUp: return SIGHUP;
  }
  // Reached only by a value outside the enumerators, which the switch lets fall through; such a
  // value counts as a terminate request.
  return SIGTERM;
}

}  // namespace

void CatchStopSignal(StopSignal which, StopHandler handler) {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = handler;
  sa.sa_flags = 0;  // no SA_RESTART: a waiting call ends, so the stop is seen at once
  sigaction(NumberOf(which), &sa, nullptr);
}

void IgnoreStopSignal(StopSignal which) {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = SIG_IGN;
  sigaction(NumberOf(which), &sa, nullptr);
}

int StopSignalNumber(StopSignal which) { return NumberOf(which); }

void IgnoreFileSizeSignal() {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &sa, nullptr);
}

bool IsFileSizeSignal(int signal_number) { return signal_number == SIGXFSZ; }
