// The busy file TABULON.BSY in the program's directory: two runs (of Tabulon, and of Kordex
// installed in the same directory) never work on the file base at once.
//
// The run that creates it holds an advisory lock on it for as long as it runs, so a busy file
// that no process holds locked was left by a run that ended without removing it (killed): it is
// stale at once, whatever its date, and is taken over. Only where the file system takes no
// locks does its last-write time tell: younger than 6 hours means another run is active.
// Claiming is one exclusive create, so two runs started together cannot both pass; a stale
// file is removed and the create tried again. Without locks only the run that made the
// take-over marker TABULON.BS~ (an exclusive create beside it, removed right after) removes a
// stale file, so two runs that judged the same file stale never remove each other's new one.
#pragma once

#include <cstdint>
#include <string>

constexpr int64_t kBusyFileMaxAge = 6 * 3600;  // seconds

enum class BusyClaim {
  kOurs,          // created: this run owns the busy file
  kAnotherRun,    // a live run holds the busy file (exit code 238)
  kCannotCreate,  // the file could not be created (exit code 237)
};

// Claims the busy file `path` (DOS form). `now` is the run's start time in seconds since 1970
// (local time, as the stamps are compared).
BusyClaim ClaimBusyFile(const std::string& path, int64_t now);
// True while the busy file is the one this run created (not removed or replaced since).
bool BusyFileIsOurs();
// Sets the busy file's stamp to now, while it is still ours, so that a long run (waiting on
// semaphores, or walking many areas) is not taken for a stale one. The main run calls it
// between areas.
void RefreshBusyFile();
// Deletes the busy file when it is still ours; another run's file stays.
void ReleaseBusyFile();
