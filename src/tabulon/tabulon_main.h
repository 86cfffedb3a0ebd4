// Tabulon's program block: the units brought up in order, the configuration and the area file
// read, the main run, and the one way out through the exit step.
#pragma once

#include "lifecycle/program_start.h"

// Puts Tabulon's log writer, time conversion, disposal, error texts and exit step in place.
void InstallTabulonHooks();

// The out-of-memory hook, installed as the new-handler after the configuration is read: puts
// the earlier handler back, shows the free memory, frees the configuration, clears the line
// number and ends the run with 203 (HeapExhausted).
[[noreturn]] void OnHeapExhausted();

// Runs Tabulon with the command line; returns the process exit status.
int TabulonMain(int argc, const char* const* argv);

// For tests: TabulonMain with a routine that replaces steps of the run once the hooks are in
// place.
int TabulonMainWithSteps(int argc, const char* const* argv, void (*replace_steps)());
