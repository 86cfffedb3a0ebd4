// The end of a process: the exit step installed by the start-up and run once at the end.
#pragma once

#include "foundation/run_halt.h"

// Makes the program's exit step part of every ending from now on (the start-up calls it once
// the busy-file test is under way).
void InstallExitStep();

// The end of a process: runs the exit step once when it is installed (it is taken out first,
// so an ending during the exit step does not come back to it), then the console's own
// clean-up. Returns the process exit status: the low 8 bits of the code.
int EndProcess(const RunHalt& halt);

// Forgets an exit step installed by an earlier start that never ended. The programs never call
// it; the unit tests begin every test with it.
void ResetExitStep();
