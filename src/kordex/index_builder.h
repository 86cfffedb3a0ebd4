// The announce index builder: two passes over the BBS area file, every area's file list read
// against its download directory, and TBNANNO.IDX written from the records in name order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kordex/announce_index.h"
#include "kordex/download_dir_list.h"

struct KordexState;
struct Settings;

// Per-area state built from the area file.
struct IndexAreaRec {
  std::string division_path;  // up to 255 characters
  std::string name;           // "." + name inside a division, at most 50 characters
  std::string download_dir;   // upper case, ending in '\'
  std::string file_list;      // upper case; empty: download directory + FILES.BBS
  bool datelist = false;      // TYPE DATELIST
  std::string description;    // FILEINFO / DESC, at most 70 characters
};

// Counters of the run (32-bit each).
struct IndexCounters {
  uint32_t areas_counted = 0;    // first pass
  uint32_t areas_processed = 0;  // second pass
  uint32_t total_entries = 0;
  std::size_t longest_division = 0;
  std::size_t longest_area_name = 0;
};

// What one index build gathers: its counters, the records in the index and the download
// directory of the area being read. The build owns it; it is gone when the build ends, also
// when the run ends early.
struct IndexBuild {
  IndexBuild(const Settings& settings, const KordexState& kordex_state)
      : cfg(settings), kordex(kordex_state) {}
  const Settings& cfg;
  const KordexState& kordex;  // the switches (-D) and the windows of the run
  IndexCounters counters;
  AnnounceIndexList records;
  DownloadDirList dir;
};

// Reads the area file of the settings twice, indexes every area and writes the index to the
// settings' announce index path; ends the run with 248, 249, 250 or 252 on a bad area file, 54
// when the index cannot be created, 101 when it cannot be written and 53 when it cannot take
// the place of the old one (which then stays whole).
void BuildAnnounceIndex(const Settings& cfg, const KordexState& kordex);

// Indexes one area of the build (its list against its download directory); the records added.
uint32_t ProcessIndexArea(IndexBuild& build, const IndexAreaRec& area);

// The date of a DATELIST line: the third word read as MM-DD-YY (characters 1-2, 4-5, 7-8);
// 1 with the time (that day at 00:00, seconds since 1970), or 3 for a bad date.
int ParseDatelistDate(std::string_view line, uint32_t& time);
