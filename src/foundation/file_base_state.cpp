/*
 * Hands every caller the same state object, built on first call.
 */
#include "foundation/file_base_state.h"

FileBaseRunState& FileBaseRun() {
  static FileBaseRunState state;
  return state;
}
