/*
 * Hands out one process-wide KordexState, built on the first call.
 */
#include "kordex/kordex_state.h"

KordexState& Kordex() {
  static KordexState state;
  return state;
}
