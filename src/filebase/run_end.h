// The end of the main run: the lists, index lists and OK files closed, the run time and rate in
// the status windows, the duplicate work file erased, the configuration freed, the lists
// archived and the EXECUTE commands run (not in debug mode), the new-mail notify file, the
// statistics in the log and the closing box.
#pragma once

#include <cstdint>
#include <string>

struct RunContext;

// What the end of the run needs from the interchange side; the program installs the real
// routines. Until then no command runs and no packet counts as written.
struct RunEndServices {
  // Runs one EXECUTE command (shown on the console, an empty title) and waits for it.
  void (*run_execute_command)(const std::string& command);
  // A packet was completed in this run.
  bool (*packet_written)();
};
RunEndServices& RunEndCalls();

// Files per second with two decimals: files / seconds, or the files themselves for a run of
// 0 seconds.
std::string FilesPerSecondText(uint32_t files, int64_t seconds);

// The closing sequence, the main run's last step. Ends the run with ExitCode::kDiskWrite when some
// list, OK file, ftp index or HTML list could not be written (FileBaseRun().output_write_failed),
// after closing what it can. `run` is the main run's context.
void FinishRun(RunContext& run);
