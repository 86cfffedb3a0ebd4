#include "filebase/entry_order.h"

#include "filebase/area_list_state.h"
#include "foundation/defines.h"
#include "foundation/file_entry.h"
#include "foundation/selection_matching.h"

std::vector<FileEntryRec*> EntriesInOutputOrder(const AreaListState& list,
                                                const SelectionList& no_sort,
                                                const AreaRec* area,
                                                const DivisionRec* division) {
  if (MatchSelectionList(no_sort, area, division) != 0) return list.name_order;
  std::vector<FileEntryRec*> order;
  order.reserve(list.entries.size());
  for (const auto& entry : list.entries) order.push_back(entry.get());
  return order;
}

void WalkEntries(DefineList& defines, const std::vector<FileEntryRec*>& order,
                 const FileEntryRec* last,
                 const std::function<bool(const FileEntryRec&)>& takes,
                 const std::function<void(FileEntryRec&)>& write_entry) {
  DefineSlot prev{"FILEPREV"}, next{"FILENEXT"};
  SetDefine(defines, prev, "NIL");
  for (std::size_t i = 0; i < order.size(); ++i) {
    FileEntryRec& entry = *order[i];
    if (!takes(entry)) continue;
    if (&entry == last)
      SetDefine(defines, next, "NIL");
    else if (i + 1 < order.size() && order[i + 1]->is_comment)
      SetDefine(defines, next, "COMMENT");
    else
      SetDefine(defines, next, "");
    write_entry(entry);
    SetDefine(defines, prev, entry.is_comment ? "COMMENT" : "");
  }
}
