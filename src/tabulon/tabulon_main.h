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

// For tests: routines called as the program runs; each may look at what the run shows and
// leaves, or end the program another way. None: nothing.
struct FileBaseRunState;

struct TabulonProbes {
  void (*before_main_run)() = nullptr;  // the configuration and the area file are read
  // The main run has ended with the state it hands back; the program's end follows.
  void (*after_main_run)(const FileBaseRunState& run) = nullptr;
};
// For tests: TabulonMain with probes.
int TabulonMainWithProbes(int argc, const char* const* argv, const TabulonProbes& probes);
