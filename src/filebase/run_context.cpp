/*
 * Builds template contexts from the run; the list and FILES.BBS variants only choose the output's
 * kind and leave the rest to the general one.
 */
#include "filebase/run_context.h"

#include "filebase/area_lookups.h"
#include "foundation/list_records.h"

TemplateContext OutputTemplateContext(const RunContext& run, const OutputContext& output) {
  TemplateContext ctx(run.settings);
  ctx.where = run.where;
  ctx.output = output;
  // Set after the copy, so the run's values replace those the caller's `output` held.
  ctx.output.list_part_primary = run.list_part_primary;
  ctx.output.list_part_secondary = run.list_part_secondary;
  ctx.output.file_name_width = run.file_name_width;
  ctx.bbs_totals = &run.state.area_bbs_totals;
  ctx.run_start_stamp = run.state.run_start_stamp;
  ctx.today_weekday = run.today_weekday;
  ctx.area_stats = AreaStatsView;
  ctx.division_stats = DivisionStatsView;
  // Mutable in the const `run`; held by address, so `run` must outlive the context.
  ctx.banner = &run.banner;
  ctx.defines = &run.defines;
  return ctx;
}

TemplateContext ListTemplateContext(const RunContext& run, const ListRec& list) {
  OutputContext output;
  output.html = list.html_format;
  // Kept as a pointer: `list` must outlive the context too.
  output.list = &list;
  return OutputTemplateContext(run, output);
}

TemplateContext BbsTemplateContext(const RunContext& run) {
  return OutputTemplateContext(run, OutputContext{});
}
