// Semaphore files: the idle wait while the BBS keeps Tabulon and Kordex away from the file
// base, and the deletion of the semaphore files a run created itself.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/setting_records.h"

// The clock and the pause of the idle wait (tests replace them).
struct IdleWaitClock {
  int64_t (*now)() = nullptr;             // seconds since 1970, local time
  void (*pause_ms)(int ms) = nullptr;     // one pause of the wait
};
IdleWaitClock& IdleClock();

// Waits while the file exists and is younger than its hour limit: a box counts the remaining
// time down; the file is looked at about every 5 seconds. Adds the time waited to
// IdleSeconds and keeps the busy file's stamp fresh meanwhile.
void WaitForSemaphore(const std::string& name, int hours);
// This run has created the semaphore file of that name (a SET entry of the list).
bool IsOwnSemaphore(const SemaphoreList& list, const std::string& name);
// Waits for every CHECK semaphore, except those that this run created itself.
void RecheckSemaphores();
// Deletes the file of every SET semaphore that this run created.
void DeleteOwnSemaphores();
