/*
 * Answers questions about one area by asking a selection list for its deciding item and reading
 * that item's number, parameter or flags, with a default when there is none. FILE items are judged
 * apart, by pairing plain matches with negated ones. The statistics functions create records or
 * copy them into a view. The move rule joins a deciding item with the entry's date and listed
 * path.
 */
#include "filebase/area_lookups.h"

#include "foundation/area_records.h"
#include "foundation/dates.h"
#include "foundation/dos_files.h"
#include "foundation/file_entry.h"
#include "foundation/list_records.h"
#include "foundation/selection_matching.h"
#include "foundation/settings.h"
#include "foundation/text_search.h"
#include "template/template_context.h"
#include "template/template_lookups.h"
#include "template/template_run_state.h"

namespace {

const SelectionItemRec* DecidingForArea(const AreaContext& where, const SelectionList& list,
                                        std::string_view file_name = {}) {
  return DecidingSelectionItem(list, where.area, where.division, file_name);
}

// The two-cursor scan over the FILE items of the list only; other items are stepped over.
bool FileItemsSelect(const AreaContext& where, const SelectionList& list,
                     std::string_view file_name) {
  auto next_file_item = [&](std::size_t& cursor, SelectionPredicate predicate) {
    while (cursor < list.size()) {
      if (list[cursor].type != kSelectFile) {
        ++cursor;
        continue;
      }
      // This branch does not step the cursor itself, so MatchSelectionItem has to move it on, past
      // a match as well; otherwise the scan would never end.
      if (MatchSelectionItem(list, cursor, where.area, where.division, file_name, predicate))
        return true;
    }
    return false;
  };
  std::size_t plain = 0, negated = 0;
  // Each plain match uses up one negated match, and the first plain match left without one selects
  // the file: two plain and one negated select it, one of each does not.
  while (next_file_item(plain, IsPlainSelection)) {
    if (!next_file_item(negated, IsNegatedSelection)) return true;
  }
  return false;
}

}  // namespace

// A false result leaves `view` as it was, and `areas` is not set even on success, so a reused view
// keeps its old count.
bool AreaStatsView(const ListRec& list, ListStatsView& view) {
  const AreaStatsRec* stats = list.current_area_stats;
  if (stats == nullptr) return false;
  view.files = stats->files;
  view.bytes = stats->bytes;
  // The newest file the list recorded for the area being written (NEWFNAME and its kin in
  // area headers and footers).
  view.newest_name = list.stats.newest_name;
  view.newest_size = list.stats.newest_size;
  view.newest_date = list.stats.newest_date;
  return true;
}

bool DivisionStatsView(const ListRec& list, ListStatsView& view) {
  const DivisionStatsRec* stats = list.current_division_stats;
  if (stats == nullptr) return false;
  view.files = stats->files;
  view.bytes = stats->bytes;
  view.areas = stats->areas;
  return true;
}

bool ListFilterPasses(const AreaContext& where, const SelectionList& list) {
  return DecidingForArea(where, list) == nullptr;
}

bool MatchListFileItems(const AreaContext& where, const SelectionList& list,
                        std::string_view file_name) {
  if (!file_name.empty() && file_name.front() == '@') return false;
  return !FileItemsSelect(where, list, file_name);
}

uint16_t GetFileNameWidth(const AreaContext& where, const SelectionList& list) {
  const SelectionItemRec* item = DecidingForArea(where, list);
  // Only the low 16 bits of the number count, and an explicit 0 is returned as 0, not as 12.
  return item != nullptr ? static_cast<uint16_t>(item->number & 0xFFFF) : 12;
}

bool FindFtpIndexForArea(const Settings& settings, const AreaContext& where, std::string& name) {
  const SelectionItemRec* item = DecidingForArea(where, settings.ftp_index_list);
  if (item == nullptr) {
    name.clear();
    return false;
  }
  name = item->parameter;
  // False here can also mean an index file without deletion, so a caller has to test `name` for
  // emptiness to learn whether there is one.
  return item->number > 0;
}

std::string GetOkFilePasswordText(const AreaContext& where, const SelectionList& list,
                                  std::string_view file_name) {
  const SelectionItemRec* item = DecidingForArea(where, list, file_name);
  return item != nullptr ? "  " + item->parameter : std::string();
}

DivisionStatsRec* AddDivisionStats(std::vector<std::shared_ptr<DivisionStatsRec>>& chain,
                                   const DivisionRec* division) {
  auto rec = std::make_shared<DivisionStatsRec>();
  rec->division = division;
  chain.push_back(rec);
  return rec.get();
}

AreaStatsRec* AddAreaStats(DivisionStatsRec& division, const AreaRec* area) {
  // The vector holds pointers, so the returned address stays valid when the vector grows, for as
  // long as the record remains in it.
  division.area_stats.push_back(std::make_unique<AreaStatsRec>());
  division.area_stats.back()->area = area;
  return division.area_stats.back().get();
}

std::string MoveSubPath(std::string_view download_dir) {
  std::size_t slash = download_dir.find_first_of("\\/");
  if (slash == std::string_view::npos) return {};
  std::string sub(download_dir.substr(slash + 1));
  if (!sub.empty() && sub.back() != '\\' && sub.back() != '/') sub += '\\';
  return sub;
}

std::string MovePathInList(const ProgramPlace& place, std::string_view target_dir) {
  const bool rooted = HasDriveSpec(target_dir) ||
                      (!target_dir.empty() && (target_dir[0] == '\\' || target_dir[0] == '/'));
  return rooted ? std::string(target_dir) : place.dir + std::string(target_dir);
}

bool CheckMoveOldFile(const Settings& settings, const AreaContext& where, const FileEntryRec& entry,
                      const SelectionItemRec*& item, bool list_mode) {
  // `item` stays null on each return before the age test has passed, so a caller can tell an entry
  // that is not old from an old one kept in list mode.
  item = nullptr;
  const AreaRec* area = where.area;
  // Asked for every entry by every list: without a rule the answer needs no look-up.
  if (settings.move_old_file_list.empty()) return true;
  if (entry.size <= 0 || area == nullptr || (area->type & kAreaTypeCd) != 0) return true;
  const SelectionItemRec* deciding =
      DecidingForArea(where, settings.move_old_file_list, std::string_view(entry.file_name));
  if (deciding == nullptr) return true;
  if (IsInFuture(entry.stamp, settings.start_unix_time)) return true;
  // A file listed at its target already was moved before. An erase has no target: with a
  // download directory without a drive and root the sub-path is empty, and the test would
  // take every plain name for "moved before".
  if (!deciding->parameter.empty()) {
    const std::string target_dir = deciding->parameter + MoveSubPath(area->download_dir);
    const std::string listed = std::string(entry.list_name);
    if (listed == target_dir + std::string(entry.file_name) ||
        listed == UpperCaseStr(MovePathInList(settings.program_place, target_dir)) +
                      std::string(entry.file_name))
      return true;
  }
  if (IsWithinDays(entry.stamp, deciding->number, false, settings.start_unix_time)) return true;
  item = deciding;
  return list_mode && (deciding->flags & kAddMovePath) != 0;
}
