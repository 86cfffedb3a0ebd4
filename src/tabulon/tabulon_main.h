// Tabulon's program block: the units brought up in order, the configuration and the area file
// read, the main run, and the one way out through the exit step.
#pragma once

#include <cstddef>
#include <new>

// Raised by OnHeapExhausted (a bad_alloc, as a new-handler must raise): the run ends with
// exit code 203 through the exit step, not as a run-time error.
struct HeapExhausted : std::bad_alloc {
  const char* what() const noexcept override { return "heap exhausted"; }
};

// Puts Tabulon's log writer, time conversion, disposal, error texts and exit step in place.
void InstallTabulonHooks();

// The out-of-memory hook, installed as the new-handler after the configuration is read:
// shows the free memory, frees the configuration, clears the line number, puts the earlier
// handler back and ends the run with 203.
[[noreturn]] void OnHeapExhausted();

// Runs Tabulon with the command line; returns the process exit status.
int TabulonMain(int argc, const char* const* argv);
