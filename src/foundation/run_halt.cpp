#include "foundation/run_halt.h"

void HaltRun(ExitCode code) { throw RunHalt{CodeOf(code), false, {}}; }

void RaiseRuntimeError(ExitCode code) {
  // Linux has no segment:offset for the failing instruction; the address text is fixed.
  throw RunHalt{CodeOf(code), true, "0000:0000"};
}
