/*
 * Decides which entries of an area stay marked for announcing. CheckAnnounceIndex gets the index
 * through LoadIndex, lets MarkAnnounceCandidates set the flag on the entries themselves, then
 * clears it where the index holds the name with the same or a later date. LoadIndex does the
 * costly work once per path: beside the records it fills name lengths and the latest date of each
 * run of equal names, so that a search needs one hit. The search relies on the records being
 * sorted by CompareFileNames.
 */
#include "filebase/announce_check.h"

#include <algorithm>
#include <vector>

#include "console/run_display.h"
#include "console/status_windows.h"
#include "filebase/area_directory.h"
#include "filebase/area_list_state.h"
#include "foundation/area_records.h"
#include "foundation/dates.h"
#include "foundation/dos_files.h"
#include "foundation/file_entry.h"
#include "foundation/program_hooks.h"
#include "foundation/selection_matching.h"
#include "foundation/settings.h"

namespace {

// Records per block read (the block routine takes at most 65535 bytes).
constexpr uint32_t kRecordsPerRead = 2047;


// Reads the whole records of the file block by block; false on a failed open, a short block or a
// failed close. An empty file gives true with no records, so every candidate then counts as new.
bool ReadIndex(const std::string& path, std::vector<AnnounceIndexRec>& records) {
  DosFile file;
  if (OpenExistingFile(file, path, kModeRead) < 0) return false;
  // The division drops an incomplete record at the end.
  const uint32_t count = GetOpenFileSize(file) / kIndexRecordSize;
  records.resize(count);
  for (uint32_t at = 0; at < count;) {
    const uint32_t n = std::min(kRecordsPerRead, count - at);
    const auto bytes = static_cast<uint16_t>(n * kIndexRecordSize);
    const int result = ReadFileBlock(file, records[at].bytes.data(), bytes);
    if (result != bytes) return false;
    at += n;
  }
  return CloseFileChecked(file) == 0;
}

// The name of record i, as IndexRecName gives it.
std::string_view RecordName(const AnnounceIndexCache& index, std::size_t i) {
  return {reinterpret_cast<const char*>(index.records[i].bytes.data()), index.name_lengths[i]};
}

// The index of the run, read at its first use.
const AnnounceIndexCache* LoadIndex(AnnounceIndexCache& cache, const std::string& path) {
  // A failed read also sets `loaded`, so the same path is not tried again with this cache.
  if (!cache.loaded || cache.path != path) {
    cache = AnnounceIndexCache{};
    cache.loaded = true;
    cache.path = path;
    cache.readable = ReadIndex(path, cache.records);
    // Frees what a broken read left behind; the loops below then run over nothing.
    if (!cache.readable) std::vector<AnnounceIndexRec>().swap(cache.records);
    const std::size_t n = cache.records.size();
    // The lengths must be filled before the runs are formed, as RecordName reads them.
    cache.name_lengths.resize(n);
    for (std::size_t i = 0; i < n; ++i)
      cache.name_lengths[i] = static_cast<uint8_t>(IndexRecName(cache.records[i]).size());
    cache.run_latest.resize(n);
    // Three neighbours of one name dated 5, 9 and 7 all get 9, and `first` moves on to the record
    // after them.
    for (std::size_t first = 0; first < n;) {
      std::size_t end = first + 1;
      uint32_t latest = IndexRecTime(cache.records[first]);
      const std::string_view name = RecordName(cache, first);
      while (end < n && CompareFileNames(RecordName(cache, end), name) == 0)
        latest = std::max(latest, IndexRecTime(cache.records[end++]));
      std::fill(cache.run_latest.begin() + static_cast<std::ptrdiff_t>(first),
                cache.run_latest.begin() + static_cast<std::ptrdiff_t>(end), latest);
      first = end;
    }
  }
  return cache.readable ? &cache : nullptr;
}

// Binary search for the name; true when a record of the name (the one met or a neighbour of
// the same name) is dated at or after `time`: the file is not new.
bool IndexHoldsSameOrLater(const AnnounceIndexCache& index, std::string_view name, uint32_t time) {
  // Signed, because `hi` is -1 for an empty index or a name before the first record.
  int64_t lo = 0, hi = static_cast<int64_t>(index.records.size()) - 1;
  while (lo <= hi) {
    const int64_t mid = (lo + hi) / 2;
    // The name is looked at where it lies in the record, not copied out at every step.
    const int c = CompareFileNames(name, RecordName(index, static_cast<std::size_t>(mid)));
    if (c > 0) {
      lo = mid + 1;
    } else if (c < 0) {
      hi = mid - 1;
    } else {
      // Any record of the run will do: with dates 5, 9 and 7, a file dated 8 is not new whichever
      // one is met.
      return time <= index.run_latest[static_cast<std::size_t>(mid)];
    }
  }
  return false;
}

}  // namespace

uint32_t AnnounceRecName(const AnnounceIndexRec& rec, std::string& name) {
  name = IndexRecName(rec);
  return IndexRecTime(rec);
}

void MarkAnnounceCandidates(const AreaListState& list, int64_t start_unix_time, int64_t cut_off,
                            const AnnounceEntryTest& takes) {
  for (const auto& entry : list.entries) {
    FileEntryRec& e = *entry;
    // `takes` is called only for entries that pass the cheaper tests before it.
    e.announce_candidate = e.size > 0 && !IsInFuture(e.stamp, start_unix_time) && !e.is_comment &&
                           !IsLongFileName(e.file_name) && takes(e) &&
                           DosStampToUnixTime(e.stamp) > cut_off;
  }
}

uint8_t CheckAnnounceIndex(AnnounceIndexCache& cache, const AreaListState& list,
                           const std::string& index_path, const AreaRec* area, int64_t age,
                           int64_t start_unix_time,
                           const AnnounceEntryTest& takes) {
  const std::string& path = index_path;
  // Leaves before any flag is touched.
  if (path.empty() || area == nullptr || (area->type & kAreaTypeCd) != 0) return 0;
  const AnnounceIndexCache* index = LoadIndex(cache, path);
  if (index == nullptr) {
    LogLine('!', "Can't open index (" + path + ")");
    return 0;
  }
  Display().StartProgress(HighlightedLabel("ANN "), "", StatusWindow::kLeft);
  // The age counts back from the present moment, not from the start of the run: 7 days put the
  // cut-off 604800 seconds ago.
  MarkAnnounceCandidates(list, start_unix_time, age > 0 ? CurrentUnixTime() - age : 0, takes);

  const auto total = static_cast<uint32_t>(list.entries.size());
  uint32_t done = 0;
  for (FileEntryRec* entry : list.name_order) {
    // Skipped entries count too, since `total` covers the whole list.
    ++done;
    if (!entry->announce_candidate) continue;
    if (IndexHoldsSameOrLater(*index, entry->file_name, IndexTimeOfStamp(entry->stamp)))
      entry->announce_candidate = false;
    Display().UpdateProgress(done, total, StatusWindow::kLeft);
  }
  for (const auto& entry : list.entries)
    if (entry->announce_candidate) return 1;
  return 0;
}
