// Tabulon's exit step: what every ending of a run does before the process ends.
#pragma once

#include <string_view>

#include "foundation/run_halt.h"

// The error tones: 1320, 990 and 880 Hz for 40 ms each, then 1320 Hz for 30 ms.
void ErrorBeep();

// Shows the command-line help box (with the error text on top when there is one) until OK,
// then ends the run with code 255.
[[noreturn]] void ShowHelpAndExit(std::string_view error_text);

// The exit step for the ending `halt`: reports a run-time error, or an error code whose low
// byte is neither 0 nor 255 (log lines, disposal, own semaphores, tones, error box), then
// CleanUpAndHalt. Returns the process exit status. No step of it fails or ends it early.
int HandleProgramExit(const RunHalt& halt);

// The last steps of every ending: the run's work files removed, its own busy file deleted,
// the log closed with its end line, the monitor pipe closed, own semaphores deleted, back to
// the start directory.
// Returns the process exit status (the code's low 8 bits).
int CleanUpAndHalt(int code);
