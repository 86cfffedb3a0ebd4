/*
 * Sleeps through nanosleep and resumes after an interruption unless the stop callback ends it.
 */
#include "platform/sleeping.h"

#include <time.h>

#include <cerrno>

bool SleepMilliseconds(int32_t ms, bool (*stop)()) {
  if (ms <= 0) return true;
  struct timespec ts = {ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  // An interrupted nanosleep writes the unslept time back into ts, so the next round sleeps only
  // the rest.
  while (nanosleep(&ts, &ts) != 0) {
    if (errno != EINTR || (stop && stop())) return false;
  }
  return true;
}
