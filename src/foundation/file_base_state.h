// The state of one main run over the file base: its counters, buffers and the per-area
// values that the writers and the templates read. The main run owns it (RunContext's `state`)
// and hands it down with its context.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/area_records.h"

constexpr std::size_t kDescBlockSize = 32767;  // description block buffer
constexpr std::size_t kDescWorkSize = 12287;   // description work copy
constexpr uint16_t kDefaultFileNameWidth = 12;
// The name column of an entry line the program writes itself (an imported description, a
// description read from the extended attributes, a control file's entry): an 8.3 name and
// its padding.
constexpr uint16_t kEntryNameWidth = 12;
constexpr char kDescStoreName[] = "!TBN!.!!!";
constexpr uint32_t kPackedStamp1980 = 0x00210000;  // 1980-01-01 00:00:00

// Totals of the FILES.BBS of the area being processed (AreaBbsTotals).
struct AreaBbsTotalsRec {
  uint32_t file_count = 0;
  uint64_t bytes = 0;
  std::string newest_name = "????????.???";
  uint32_t newest_size = 0;
  uint32_t newest_stamp = kPackedStamp1980;
};

struct FileBaseRunState {
  uint32_t run_start_stamp = 0;   // RunStartStamp: packed start of the main run

  // Run counters.
  uint32_t areas_processed = 0;   // areas processed (not those left out by NOPROCESS)
  uint32_t areas_done = 0;        // areas walked, for the progress of the right status window
  uint32_t files_written = 0;     // files written to the FILES.BBS files of the run
  double kbytes_written = 0;      // their kilobytes
  uint32_t dupes_found = 0;       // kept by the duplicate check
  double dupe_bytes = 0;

  std::vector<char> desc_block;   // description block buffer
  std::vector<char> desc_work;    // description work copy

  // Walk state.
  DivisionRec* top_division = nullptr;     // last division of depth 0 or 1 entered
  DivisionRec* header_pending = nullptr;   // division whose heading is not shown yet
  uint32_t division_index_hits = 0;        // index slots with listable entries in the division
  uint32_t division_index_marked = 0;      // index slots whose divisions above it were marked

  // Per area.
  std::string files_bbs_path;     // the area's list file
  std::string ftp_index_name;     // the area's ftp index file, empty when none
  bool ftp_index_delete = false;  // DELETE given for it
  uint16_t bbs_open_result = 0;   // 0 when FILES.BBS was opened, else the error number
  bool rewrite_allowed = false;   // FILES.BBS may be rewritten
  bool area_has_entries = false;  // the area reader found entries
  uint16_t long_desc_length = 0;  // the area's long-description length (0: no long pass)

  AreaBbsTotalsRec area_bbs_totals;  // AreaBbsTotals
};
