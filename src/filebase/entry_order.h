// The order in which the FILES.BBS rewrite and the output lists take an area's entries, and the
// walk over it that tells each entry's template which neighbours it has.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "foundation/defines.h"
#include "foundation/file_entry.h"
#include "foundation/setting_records.h"

struct AreaListState;
struct AreaRec;
struct DivisionRec;

// The area's entries in file order when the NOSORT selection `no_sort` takes the area, else in
// name order.
std::vector<FileEntryRec*> EntriesInOutputOrder(const AreaListState& list,
                                                const SelectionList& no_sort,
                                                const AreaRec* area,
                                                const DivisionRec* division);

// Calls `write_entry` for each entry of `order` that `takes` accepts, in order, with the defines
// the entry templates test set for it in the run's `defines`: FILEPREV is "NIL" before the first entry written,
// "COMMENT" after a comment run, else empty; FILENEXT is "NIL" for `last`, "COMMENT" when a
// comment run follows in the order, else empty. (A template: the two routines are called for
// every entry of every list.)
template <typename Takes, typename WriteEntry>
void WalkEntries(DefineList& defines, const std::vector<FileEntryRec*>& order,
                 const FileEntryRec* last, const Takes& takes, const WriteEntry& write_entry) {
  // Set once or twice per entry: each through a slot that keeps its place in the list.
  DefineSlot previous{"FILEPREV"}, next{"FILENEXT"};
  SetDefine(defines, previous, "NIL");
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
    SetDefine(defines, previous,
              entry.is_comment ? std::string_view("COMMENT") : std::string_view());
  }
}
