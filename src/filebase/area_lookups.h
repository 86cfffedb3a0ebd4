// The small per-area questions of the main run, answered from selection lists against the
// area and division the caller names: which lists and files a list takes, whether the area is processed,
// its file-name width, its ftp index file, an OK file's password text, whether an old file stays
// or moves; and the per-list statistics records. (NOPROCESS: no_process_rule.h.)
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/setting_records.h"

struct AreaContext;
struct AreaRec;
struct DivisionRec;
struct FileEntryRec;
struct ListRec;
struct ListStatsView;
struct ProgramPlace;
struct Settings;

// Per-area statistics of a list, chained under its division record in order of creation.
struct AreaStatsRec {
  double bytes = 0;
  int32_t files = 0;
  const AreaRec* area = nullptr;
};

// Per-division statistics of a list, chained from the list in order of creation.
struct DivisionStatsRec {
  uint16_t areas = 0;  // areas of the division with counted files
  double bytes = 0;
  int32_t files = 0;
  std::vector<std::unique_ptr<AreaStatsRec>> area_stats;
  const DivisionRec* division = nullptr;
};

// True when the list does not select the area (an empty list always passes).
bool ListFilterPasses(const AreaContext& where, const SelectionList& list);
// True when the file passes the list's FILE items; a name that begins with '@' never passes.
bool MatchListFileItems(const AreaContext& where, const SelectionList& list,
                        std::string_view file_name);
// The FNAMELEN width of the area: the number of the deciding item, else 12.
uint16_t GetFileNameWidth(const AreaContext& where, const SelectionList& list);
// The area's ftp index file (empty when none) and whether DELETE was given.
bool FindFtpIndexForArea(const Settings& settings, const AreaContext& where, std::string& name);
// Two blanks and the password text of the deciding PASSWORD item; empty when none.
std::string GetOkFilePasswordText(const AreaContext& where, const SelectionList& list,
                                  std::string_view file_name);

// New zeroed records for the division / area, appended to the chain and returned.
DivisionStatsRec* AddDivisionStats(std::vector<std::shared_ptr<DivisionStatsRec>>& chain,
                                   const DivisionRec* division);
AreaStatsRec* AddAreaStats(DivisionStatsRec& division, const AreaRec* area);

// The sub-path of a download directory: the text after its first '\' (drive and root cut off)
// with a trailing '\'; empty when it has no '\'.
std::string MoveSubPath(std::string_view download_dir);

// The directory an ADDMOVEPATH move writes in front of the name in FILES.BBS: the target
// directory, from the program's directory (`place`) when it is named relative to it (a list
// line's relative path is read below the area's download directory, so it would name another
// place).
std::string MovePathInList(const ProgramPlace& place, std::string_view target_dir);

// The move rule. True when the entry stays. An entry of size above 0 outside a CD area, that
// MOVEOLDFILE selects, is not dated in the future, is not listed at the target already and is
// older than the item's days is old: then `item` is the deciding MOVEOLDFILE item, and in list
// mode the entry stays only when the item has ADDMOVEPATH. The area is that of `where`.
bool CheckMoveOldFile(const Settings& settings, const AreaContext& where, const FileEntryRec& entry,
                      const SelectionItemRec*& item, bool list_mode);

constexpr uint8_t kAddMovePath = 0x10;  // option flag of a MOVEOLDFILE item

// What the template variables show of the list's statistics records for the area and the
// division being written (false: the list has none).
bool AreaStatsView(const ListRec& list, ListStatsView& view);
bool DivisionStatsView(const ListRec& list, ListStatsView& view);
