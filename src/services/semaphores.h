// Semaphore files: the idle wait while the BBS keeps Tabulon and Kordex away from the file
// base, and the deletion of the semaphore files a run created itself.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/setting_records.h"

struct Settings;

// The clock and the pause of the idle wait (tests replace them).
struct IdleWaitClock {
  int64_t (*now)() = nullptr;             // seconds since 1970, local time
  void (*pause_ms)(int ms) = nullptr;     // one pause of the wait
};
IdleWaitClock& IdleClock();

// Waits while the file exists and is younger than its hour limit: a box counts the remaining
// time down; the file is looked at about every 5 seconds. Adds the time waited to the run's
// idle seconds (Run().idle_seconds) and keeps the busy file's stamp fresh meanwhile. The
// file's age is taken from its creation stamp when `stamp_flag` holds kCreationDateFlag
// (USEFCREATIONDATE).
void WaitForSemaphore(const std::string& name, int hours, uint16_t stamp_flag);
// This run has created the semaphore file of that name (a SET entry of the list).
bool IsOwnSemaphore(const SemaphoreList& list, const std::string& name);
// Waits for every CHECK semaphore of cfg.semaphore_list, except those that this run created
// itself, after refreshing the busy file's stamp.
void RecheckSemaphores(const Settings& cfg);
// The same without the refresh, for the looks within one area: its start refreshed the stamp,
// which goes stale only after hours (a wait refreshes it as it goes).
void RecheckSemaphoresInArea(const Settings& cfg);
// Deletes the file of every SET semaphore of the list that this run created.
void DeleteOwnSemaphores(const SemaphoreList& list);
