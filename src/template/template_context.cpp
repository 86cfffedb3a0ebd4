/*
 * Gathers the scattered state of the run into one TemplateContext. Flags and numbers are copied,
 * while the entry, list and area are pointers taken as they stand at the call. A context kept
 * while the run moves on to another area or entry still shows the old one.
 */
#include "template/template_context.h"

#include "foundation/area_records.h"
#include "foundation/file_base_state.h"
#include "foundation/list_records.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "template/files_bbs_line.h"
#include "template/template_run_state.h"

TemplateContext CurrentTemplateContext() {
  const TemplateRunState& tpl = TemplateRun();
  const FileBaseRunState& run = FileBaseRun();
  // layout, banner and defines stay null here: unless the caller sets them, VAR stores nothing and
  // FILEDESC marks no place.
  TemplateContext ctx(Cfg());
  ctx.where = {AreaFile().current_area, AreaFile().current_division};
  ctx.output.html = run.html_output;
  ctx.output.ftp_index = tpl.ftp_index_writing;
  ctx.output.per_area_footer = tpl.per_area_footer;
  ctx.output.list = ListDefs().current_list;
  ctx.output.list_part_primary = tpl.list_part_primary;
  ctx.output.list_part_secondary = tpl.list_part_secondary;
  ctx.entry = tpl.current_file_entry;
  ctx.texts = &EntryTexts();
  ctx.dupe_first = tpl.dupe_first;
  ctx.dupe_current = tpl.dupe_current;
  ctx.bbs_totals = &run.area_bbs_totals;
  ctx.run_start_stamp = run.run_start_stamp;
  ctx.today_weekday = Run().today_weekday;
  ctx.area_stats = tpl.area_stats;
  ctx.division_stats = tpl.division_stats;
  return ctx;
}
