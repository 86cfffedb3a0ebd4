// The announce check: which files of an area an ANNOUNCE list announces. A file is new to
// the whole file base when the announce index TBNANNO.IDX (written by Kordex at
// the configured announce index path) holds no record of its name with the same or a later date.
//
// The index is read whole once per run (it does not change while the run lasts), kept in the
// run's AnnounceIndexCache, and searched
// in memory in the order Kordex sorted it (CompareEntryNames, foundation/announce_index_rec.h,
// the same comparison as CompareFileNames). An index that cannot be opened or read whole counts
// as missing for the run; a short record at its end is ignored.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/announce_index_rec.h"

struct AreaListState;
struct AreaRec;
struct FileEntryRec;

// The announce index a run read at its first check, kept for the run's later checks; read anew
// when a check names another path. A new (empty) one reads the index at its first check.
struct AnnounceIndexCache {
  bool loaded = false;
  bool readable = false;
  std::string path;
  std::vector<AnnounceIndexRec> records;
  // Per record, the length of its name: the search compares the names where they lie in the
  // records without looking for their ends at every step.
  std::vector<uint8_t> name_lengths;
  // Per record, the latest date among the neighbouring records of the same name (the run of
  // equal names it belongs to): what the search of the neighbours would find.
  std::vector<uint32_t> run_latest;
};

// Whether the ANNOUNCE list takes an entry: its FILE items and the move rule in list mode.
using AnnounceEntryTest = std::function<bool(const FileEntryRec& entry)>;

// The age limit of a list of `days` (0: no limit), in seconds.
inline int64_t AnnounceAgeOfDays(uint32_t days) { return static_cast<int64_t>(days) * 86400; }

// For the area (its entries in `list`): marks the entries that are announce candidates
// (announce_candidate) and searches each in the index at `index_path` (read into `cache` unless
// it holds that index already); 1 when at least one entry is still marked. Nothing is checked (0, no entry marked) when the index path is empty,
// there is no area or it is a CD area; an index that cannot be read is logged '!' "Can't open
// index (path)" and gives 0 with no entry marked. `age` is in seconds; 0 means no age limit;
// `start_unix_time` is the start of the run.
uint8_t CheckAnnounceIndex(AnnounceIndexCache& cache, const AreaListState& list,
                           const std::string& index_path, const AreaRec* area, int64_t age,
                           int64_t start_unix_time, const AnnounceEntryTest& takes);
// Sets or clears the announce_candidate flag of every entry of `list`: size above 0, not dated
// after the start of the run (`start_unix_time`), not a comment, no long name, taken by the
// list, and dated after `cut_off` (Unix seconds; 0 for no age limit).
void MarkAnnounceCandidates(const AreaListState& list, int64_t start_unix_time, int64_t cut_off,
                            const AnnounceEntryTest& takes);
// The name of a record (the bytes before the first NUL, all 12 when there is none) and, as
// result, its date.
uint32_t AnnounceRecName(const AnnounceIndexRec& rec, std::string& name);
