#include "filebase/no_process_rule.h"

#include "foundation/area_records.h"
#include "foundation/selection_matching.h"
#include "foundation/settings.h"

bool IsNoProcessArea() {
  const AreaFileState& areas = AreaFile();
  return MatchSelectionList(Cfg().no_process_list, areas.current_area, areas.current_division) ==
         0;
}
