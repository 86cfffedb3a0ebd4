// The template context a test hands the template engine: the settings, the area and division
// the test made current, the area's totals and the run's clock. The output is plain text, no
// list and no entry; a test sets what it needs in its copy.
#pragma once

#include "foundation/area_records.h"
#include "foundation/file_base_state.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "template/template_context.h"

inline TemplateContext TestTemplateContext() {
  TemplateContext ctx(Cfg());
  ctx.where = {AreaFile().current_area, AreaFile().current_division};
  ctx.bbs_totals = &FileBaseRun().area_bbs_totals;
  ctx.run_start_stamp = FileBaseRun().run_start_stamp;
  ctx.today_weekday = Run().today_weekday;
  return ctx;
}
