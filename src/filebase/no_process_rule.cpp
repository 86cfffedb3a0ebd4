/*
 * Matches the area and its division against the no-process list in the settings.
 */
#include "filebase/no_process_rule.h"

#include "foundation/area_records.h"
#include "foundation/selection_matching.h"
#include "foundation/settings.h"
#include "template/template_context.h"

// Only a match result of 0 counts as selected.
bool IsNoProcessArea(const Settings& settings, const AreaContext& where) {
  return MatchSelectionList(settings.no_process_list, where.area, where.division) == 0;
}
