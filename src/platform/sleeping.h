// Sleeping.
#pragma once

#include <cstdint>

// Sleeps `ms` milliseconds (nothing for 0 or less). A caught signal that arrives meanwhile
// ends the sleep early when `stop` (if given) then answers true, so a request to stop is
// answered at once; after any other signal (a resized terminal) the sleep goes
// on for the rest of the time. False when the sleep ended early.
bool SleepMilliseconds(int32_t ms, bool (*stop)() = nullptr);
