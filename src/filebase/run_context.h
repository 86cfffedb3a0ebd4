// The context of the main run, which the run owns and hands down to the writers of the file
// base (the FILES.BBS rewrite, the output lists, the per-area outputs): the settings, read-only
// once the configuration is read; the area and division at work; the area's FILES.BBS totals;
// the run's clock; and the part numbers the lists show. Each writer makes from it the template
// context of the output it writes and sets in that the entry it lays out.
#pragma once

#include <cstdint>

#include "template/template_context.h"

struct AreaBbsTotalsRec;
struct ListRec;

struct RunContext {
  explicit RunContext(const Settings& run_settings) : settings(run_settings) {}

  const Settings& settings;
  AreaContext where;                             // the area and division at work
  const AreaBbsTotalsRec* bbs_totals = nullptr;  // the area's FILES.BBS totals
  uint32_t run_start_stamp = 0;                  // packed start of the run
  uint16_t today_weekday = 0;
  // The part numbers CURNUMBER shows: a list writer sets them for the list it writes, and they
  // stay as it left them until the next one does.
  int32_t list_part_primary = -1;
  int32_t list_part_secondary = 0;
  // Sends a list closed in its place as FTN messages to its CREATEPKT destinations: the
  // program's packet writer, which lies above the file base. None: no list goes out as one.
  void (*send_list_packet)(ListRec& list) = nullptr;
};

// The template context of an output of the run: the run's place, totals, clock, part numbers
// and the lists' statistics records, with the output's kind from `output`.
TemplateContext OutputTemplateContext(const RunContext& run, const OutputContext& output);
// The template context of a list: HTML as the list is written, the list itself.
TemplateContext ListTemplateContext(const RunContext& run, const ListRec& list);
// The template context of a FILES.BBS-type output of the area (the rewrite, the empty-area
// list): neither HTML nor a list.
TemplateContext BbsTemplateContext(const RunContext& run);
