// The start of every Tabulon run: platform, exit step, banner and windows, command line,
// clock test, program directory, busy file, configuration file name and predefined variables.
#pragma once

#include <string>

#include "lifecycle/program_start.h"

struct Settings;

// Runs the start-up, filling `cfg` (the run's settings) with the start-up values and the command
// line; ends the run with 255 (help or a bad option), 239, 251, 238 or 237.
void StartUp(Settings& cfg);

// The command line into `cfg`, from the last argument to the first (so the leftmost of two equal
// options decides). Illegal and help arguments end the run through the help box (255).
void ReadCommandLine(Settings& cfg);

// The letters of the options ReadCommandLine takes, "-C" ... "-?" (the manual page is checked
// against them).
std::string TabulonOptionLetters();
