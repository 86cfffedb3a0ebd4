/*
 * Keeps one RunState for the process, built at first use.
 */
#include "foundation/run_state.h"

RunState& Run() {
  static RunState state;
  return state;
}
