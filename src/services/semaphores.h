// Semaphore files: the idle wait while the BBS keeps Tabulon and Kordex away from the file
// base, and the deletion of the semaphore files a run created itself.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/idle_time.h"
#include "foundation/setting_records.h"

struct Settings;

// Waits while the file exists and is younger than its hour limit: a box counts the remaining
// time down; the file is looked at about every 5 seconds. Adds the time waited to
// idle.seconds and keeps the busy file's stamp fresh meanwhile. The file's age is taken from
// its creation stamp when `stamp_flag` holds kCreationDateFlag (USEFCREATIONDATE).
void WaitForSemaphore(const std::string& name, int hours, uint16_t stamp_flag, IdleTime& idle);
// This run has created the semaphore file of that name (a SET entry of the list).
bool IsOwnSemaphore(const SemaphoreList& list, const std::string& name);
// Waits for every CHECK semaphore of cfg.semaphore_list, except those that this run created
// itself, after refreshing the busy file's stamp.
void RecheckSemaphores(const Settings& cfg, IdleTime& idle);
// The same without the refresh, for the looks within one area: its start refreshed the stamp,
// which goes stale only after hours (a wait refreshes it as it goes).
void RecheckSemaphoresInArea(const Settings& cfg, IdleTime& idle);
// Deletes the file of every SET semaphore of the list that this run created.
void DeleteOwnSemaphores(const SemaphoreList& list);
