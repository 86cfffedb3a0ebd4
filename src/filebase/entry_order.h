// The order in which the FILES.BBS rewrite and the output lists take an area's entries, and the
// walk over it that tells each entry's template which neighbours it has.
#pragma once

#include <functional>
#include <vector>

#include "foundation/setting_records.h"

struct AreaListState;
struct AreaRec;
struct DivisionRec;
struct FileEntryRec;

// The area's entries in file order when the NOSORT selection `no_sort` takes the area, else in
// name order.
std::vector<FileEntryRec*> EntriesInOutputOrder(const AreaListState& list,
                                                const SelectionList& no_sort,
                                                const AreaRec* area,
                                                const DivisionRec* division);

// Calls `write_entry` for each entry of `order` that `takes` accepts, in order, with the defines
// the entry templates test set for it in the run's `defines`: FILEPREV is "NIL" before the first entry written,
// "COMMENT" after a comment run, else empty; FILENEXT is "NIL" for `last`, "COMMENT" when a
// comment run follows in the order, else empty.
void WalkEntries(DefineList& defines, const std::vector<FileEntryRec*>& order,
                 const FileEntryRec* last,
                 const std::function<bool(const FileEntryRec&)>& takes,
                 const std::function<void(FileEntryRec&)>& write_entry);
