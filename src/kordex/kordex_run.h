// Kordex's program flow: the units started in order, the start-up of the run (exit step,
// screen, directories, command line, busy file), the configuration, the index, and the one
// way out through Kordex's exit step.
#pragma once

#include <string>

#include "foundation/run_halt.h"

struct KordexState;
struct Settings;

// The program entry; returns the process exit status.
int RunKordex(int argc, const char* const* argv);

// Puts Kordex's log writer, time conversion, error texts and exit step in place.
void InstallKordexHooks();

// The start-up steps: exit step and heap hook, start time and Begin text, windows, program
// directory, configuration path, command line (last to first), announce index path, busy file.
// The paths and the command line fill the settings given, the switches and the windows the run
// state. Ends the run with 251, 254, 255 (help), 238 or 237.
void PrepareKordexRun(Settings& cfg, KordexState& k);

// The letters of the options the command line takes, "-C" ... (the manual page is checked
// against them).
std::string KordexOptionLetters();

// Platform bits, the variables OS and VERSION and the version word of the system, into `cfg`;
// returns the system's name.
std::string DetectOperatingSystem(Settings& cfg);

// The message of an error code (53 and 54 with the context, 251 and 252 with the context in
// parentheses, 254 "Missing parameter" and the context); "Unknown error" for a code without
// one; nothing for 0.
void GetKordexErrorText(int code, std::string& text);

// The exit step: reports a run-time error or an error code whose low byte is neither 0 nor
// 255 (log lines, own semaphores deleted, tones, the error box: until OK with
// WAITIFERROR, else for 5 seconds), only logs a user break (253), then cleans up: own busy
// file deleted, log (with its end line) and monitor closed, own semaphores deleted, back to the
// start directory. Returns the exit status.
int HandleKordexExit(const RunHalt& halt);
