// The run context a test hands the writers of the file base: the settings, the configuration's
// output the test gives, the area file's records the test gives (none when it gives none) with
// their current area and division, and the day; the run's state starts fresh.
#pragma once

#include <utility>

#include "config/config_output.h"
#include "filebase/run_context.h"
#include "filebase/run_end.h"
#include "foundation/area_records.h"
#include "foundation/file_base_state.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "support/fresh_context.h"

inline const AreaFileState& NoAreaFile() {
  static const AreaFileState none;
  return none;
}

inline RunContext TestRunContext(ConfigOutput& config_output,
                                 const AreaFileState& areas = NoAreaFile()) {
  RunContext run(TestSettings(), config_output, areas);
  run.where = {areas.current_area, areas.current_division};
  return run;
}

// The closing sequence of the run in that context with the configuration's output, the files
// of its lists the test opened (the run takes them), the program's routines of `calls`, the
// counts the run's reader and rewrites kept, the run's state (its counters), its packets and
// its semaphore waits.
inline void FinishTestRun(ConfigOutput& config_output, ListFilesState& list_files,
                          const ProgramCalls& calls = {},
                          const AreaListTotals& read = {}, const RewriteRunTotals& rewrite = {},
                          const FileBaseRunState& state = {},
                          const PacketUnitState& packets = {}, const IdleTime& idle = {}) {
  RunContext run = TestRunContext(config_output);
  run.list_files = std::exchange(list_files, {});
  run.state = state;
  run.packets = packets;
  run.calls = calls;
  run.read_totals = read;
  run.rewrite_totals = rewrite;
  run.idle = idle;
  FinishRun(run, TestSettings());
}
