// Ending a run: one primitive that never returns to its caller.
//
// Every ending of a run (an error code, a user break, a run-time error, the normal end) throws
// RunHalt. The program's main catches it and hands the code to the exit step, which does the
// logging and clean-up and yields the process exit status. Units can therefore be tested
// without ending the test process: a test catches RunHalt and looks at its code.
#pragma once

#include <string>

#include "foundation/error_text.h"

struct RunHalt {
  int code = 0;                // the exit code's number (1..255, 0, or codes such as 300)
  bool runtime_error = false;  // a run-time error (the "Runtime Error " path of the exit step)
  std::string address;         // address text of a run-time error
};

// Ends the run with the exit code.
[[noreturn]] void HaltRun(ExitCode code);

// Ends the run with a run-time error (e.g. kHeapOverflow, kInvalidPointer, kProtectionFault).
[[noreturn]] void RaiseRuntimeError(ExitCode code);
