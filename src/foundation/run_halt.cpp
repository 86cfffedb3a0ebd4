#include "foundation/run_halt.h"

void HaltRun(int code) { throw RunHalt{code, false, {}}; }

void RaiseRuntimeError(int code) {
  // Linux has no segment:offset for the failing instruction; the address text is fixed.
  throw RunHalt{code, true, "0000:0000"};
}
