// The run context a test hands the writers of the file base: the settings, the area and
// division the test made current, the area's totals and the run's clock.
#pragma once

#include "filebase/run_context.h"
#include "filebase/run_end.h"
#include "foundation/area_records.h"
#include "foundation/file_base_state.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"

inline RunContext TestRunContext() {
  RunContext run(Cfg());
  run.where = {AreaFile().current_area, AreaFile().current_division};
  run.bbs_totals = &FileBaseRun().area_bbs_totals;
  run.run_start_stamp = FileBaseRun().run_start_stamp;
  run.today_weekday = Run().today_weekday;
  return run;
}

// The closing sequence of the run in that context, with the program's routines of `calls` and
// the counts the run's reader and rewrites kept.
inline void FinishTestRun(const ProgramCalls& calls = {}, const AreaListTotals& read = {},
                          const RewriteRunTotals& rewrite = {}) {
  RunContext run = TestRunContext();
  run.calls = calls;
  run.read_totals = read;
  run.rewrite_totals = rewrite;
  FinishRun(run);
}
