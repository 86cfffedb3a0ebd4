// The time a run spends waiting for semaphores, which its end takes off the run time.
#pragma once

#include <cstdint>

// The clock and the pause of a semaphore wait; none given: the system's (tests give their own).
struct IdleWaitClock {
  int64_t (*now)() = nullptr;          // seconds since 1970, local time
  void (*pause_ms)(int ms) = nullptr;  // one pause of the wait
};

// The semaphore waits of one run: the seconds spent in them and the clock they are counted by.
// The program's main routine owns it and hands it to every wait and to the run's end.
struct IdleTime {
  uint32_t seconds = 0;
  IdleWaitClock clock;
};
