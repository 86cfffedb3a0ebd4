// The end of the main run: the lists, index lists and OK files closed, the run time and rate in
// the status windows, the duplicate work file erased, the configuration freed, the lists
// archived and the EXECUTE commands run (not in debug mode), the new-mail notify file, the
// statistics in the log and the closing box.
#pragma once

#include <cstdint>
#include <string>

struct RunContext;
struct Settings;

// Files per second with two decimals: files / seconds, or the files themselves for a run of
// 0 seconds.
std::string FilesPerSecondText(uint32_t files, int64_t seconds);

// The closing sequence, the main run's last step. Ends the run with ExitCode::kDiskWrite when some
// list, OK file, ftp index or HTML list could not be written (OutputWriteFailed()),
// after closing what it can. `run` is the main run's context; its `calls` run the EXECUTE
// commands and the list archivers, its `packets` tell whether a packet was written.
// `settings` are the run's (the object run.settings refers to): their configuration lists are
// freed once every file is in place.
void FinishRun(RunContext& run, Settings& settings);
