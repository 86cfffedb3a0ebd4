/*
 * Tries the header-only rewrite first and reports an open error only when that declines.
 */
#include "filebase/empty_area_rule.h"

#include <string>

#include "console/run_display.h"
#include "filebase/files_bbs_rewrite.h"
#include "filebase/run_context.h"
#include "foundation/program_hooks.h"

void ApplyEmptyAreaRule(RunContext& ctx) {
  FileBaseRunState& run = ctx.state;
  // True even in debug mode, where nothing is written, so the open error is dropped then too.
  if (WriteHeaderOnlyFilesBbs(ctx)) run.bbs_open_result = 0;
  if (run.bbs_open_result == 0) return;
  LogLine('*', "Can't open file (" + run.files_bbs_path +
                   "), Rc: " + std::to_string(run.bbs_open_result));
  Display().WriteMain("\r\x12~ERR~\r\n");
}
