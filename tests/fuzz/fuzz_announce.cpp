// The TBNANNO.IDX reader of the announce check: an index of any size and order searched for
// the entries of an area (files new and old, a name listed twice, a comment, an empty file).
#include <algorithm>
#include <memory>
#include <string>

#include "filebase/announce_check.h"
#include "filebase/area_list_state.h"
#include "foundation/area_records.h"
#include "foundation/dates.h"
#include "foundation/file_entry.h"
#include "foundation/selection_matching.h"
#include "foundation/settings.h"
#include "harness.h"

namespace {

uint32_t Stamp(uint16_t year, uint16_t month, uint16_t day) {
  DateTimeRec dt;
  dt.year = year;
  dt.month = month;
  dt.day = day;
  dt.hour = 12;
  return PackDateTime(dt);
}

void AddEntry(AreaListState& list, const char* name, int32_t size, uint32_t stamp,
              bool comment = false) {
  auto entry = std::make_unique<FileEntryRec>();
  entry->file_name = name;
  entry->list_name = name;
  entry->size = size;
  entry->stamp = stamp;
  entry->is_comment = comment;
  list.name_order.push_back(entry.get());
  list.entries.push_back(std::move(entry));
}

}  // namespace

FUZZ_TARGET(announce) {
  FreshRunState();
  WriteScratchFile("TBNANNO.IDX", std::string_view(reinterpret_cast<const char*>(data), size));
  Cfg().announce_index_path = (FuzzScratch() / "TBNANNO.IDX").string();
  Cfg().start_unix_time = CurrentUnixTime();

  DivisionRec* division = NewDivisionRec();
  AreaRec* area = NewAreaRec();
  area->tag = "FUZZ";
  division->areas = area;
  AreaFile().default_division = division;
  AreaListState list;
  AddEntry(list, "AAA.ZIP", 10, Stamp(2020, 1, 2));
  AddEntry(list, "README.TXT", 20, Stamp(2021, 6, 30));
  AddEntry(list, "README.TXT", 20, Stamp(2019, 3, 1));
  AddEntry(list, "ZZZ.ZIP", 30, Stamp(2022, 12, 31));
  AddEntry(list, "EMPTY.TXT", 0, Stamp(2022, 1, 1));
  AddEntry(list, "-", 0, 0, true);
  AddEntry(list, "A", 1, Stamp(1980, 1, 1));
  std::stable_sort(list.name_order.begin(), list.name_order.end(),
                   [](const FileEntryRec* a, const FileEntryRec* b) {
                     return CompareFileNames(a->file_name, b->file_name) < 0;
                   });
  const AnnounceEntryTest all = [](const FileEntryRec&) { return true; };
  AnnounceIndexCache index;
  for (int64_t age : {int64_t{0}, AnnounceAgeOfDays(365 * 10)})
    CheckAnnounceIndex(index, list, Cfg().announce_index_path, area, age, all);
  return 0;
}
