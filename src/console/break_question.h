// The break question: Ctrl-C, Ctrl-Break (Ctrl-\) or a request to end the process ask
// "Do you want abbort this session ?"; Yes ends the run with exit code 253.
//
// The signal handlers only note the request. The question is asked at the next safe point:
// every key wait, the end of every window text write, and CheckBreak, which the main loops
// call between files. While the question is open a further request is absorbed, so no second
// box stacks on the first. Headless (or when no key can be read) a request means Yes.
// A hang-up (the terminal is gone) ends the run with 253 without asking.
#pragma once

#include <cstdint>
#include <string_view>

// 03h (centre) and the question.
extern const std::string_view AbortQuestionText;

// Installs the handlers of SIGINT (Ctrl-C), SIGQUIT (Ctrl-Break), SIGTERM (kill process) and
// SIGHUP. Safe to call more than once.
void InstallBreakHandling();
// A safe point: asks the question when a request is pending (ends the run on Yes).
void CheckBreak();
// True when a request waits for the next safe point.
bool BreakPending();
// Asks the question now; Yes ends the run with 253, No or Esc returns.
void ConfirmAbortOnSignal();
// The question as a box: 0 Yes, 1 No, -1 Esc; Yes when nobody can answer (headless), No while
// the run is ending.
int16_t AskBreakQuestion();
// Off while the run is ending (the exit step): requests are then noted and ignored.
void SetBreakQuestionEnabled(bool enabled);
