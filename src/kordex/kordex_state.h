// Kordex's own run state beside the shared settings (Settings) and run state (Run()): owned by
// the program's main routine and passed to the start-up, the configuration and the index build.
//
// Shared records hold what both programs mean alike: HomeDir and StartDir, BusyFileForeign
// (Run().busy_file_not_ours), the configuration and announce index paths, WaitIfError,
// UseBbsHomeDir, CreationDateFlag, AreaFilePath, RunStartTime and StartUnixTime. Kordex's own
// switches stay here (-D must not make the DUPECHECK condition true), and so do its semaphore
// waits.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "foundation/idle_time.h"

// Build constants of Kordex.
constexpr const char* kKordexProgramWord = "KORDEX";

struct KordexState {
  bool dupe_check_requested = false;       // DupeCheckRequested (-D)
  bool ignore_busy_and_semaphores = false; // IgnoreBusyAndSemaphores (-B)
  std::string begin_text;                  // the "Begin KORDEX ..." log line
  // When RunStartTime was taken, on a clock that only moves forward (the run time).
  std::chrono::steady_clock::time_point run_start{};
  // Window numbers opened by the start (-1 before).
  int banner_window = -1, output_window = -1, progress_window = -1, statistics_window = -1;
  // Pause after "Successful completed." (ms).
  int final_pause_ms = 800;
  // The semaphore waits of the configuration's reading (the statistics take them off the run
  // time).
  IdleTime idle;
};

// The status-window slots of the two bottom windows.
constexpr int kProgressSlot = 0;
constexpr int kStatisticsSlot = 1;
