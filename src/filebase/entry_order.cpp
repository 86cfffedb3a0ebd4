/*
 * Returns either a copy of the list's name-ordered pointers or a new vector of pointers in file
 * order.
 */
#include "filebase/entry_order.h"

#include "filebase/area_list_state.h"
#include "foundation/defines.h"
#include "foundation/file_entry.h"
#include "foundation/selection_matching.h"

std::vector<FileEntryRec*> EntriesInOutputOrder(const AreaListState& list,
                                                const SelectionList& no_sort,
                                                const AreaRec* area,
                                                const DivisionRec* division) {
  // 0 means the selection takes the area; any other result gives name order.
  if (MatchSelectionList(no_sort, area, division) != 0) return list.name_order;
  std::vector<FileEntryRec*> order;
  order.reserve(list.entries.size());
  // Borrowed pointers: `list` keeps ownership and must outlive the result.
  for (const auto& entry : list.entries) order.push_back(entry.get());
  return order;
}
