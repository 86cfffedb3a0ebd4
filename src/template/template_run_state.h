// The run state that the template variables and the entry writer read besides the main run's
// own (HtmlOutput, RunStartStamp and AreaBbsTotals live in FileBaseRun(); CurrentList is
// ListDefs().current_list; CurrentArea and CurrentDivision are AreaFile()'s).
#pragma once

#include <cstdint>
#include <string>

struct FileEntryRec;
struct ListRec;

// What the variables show of one file of a duplicate group.
struct DupeItemView {
  std::string name;       // file name
  std::string directory;  // context 9: download directory of the group's first occurrence;
                          // context 10: the duplicate's directory
  int32_t size = 0;
  uint32_t stamp = 0;
};

// The numbers of one statistics record of a list.
struct ListStatsView {
  int32_t files = 0;
  double bytes = 0;
  int32_t areas = 0;
  std::string newest_name;
  uint32_t newest_size = 0;
  uint32_t newest_date = 0;
};

struct TemplateRunState {
  const FileEntryRec* current_file_entry = nullptr;  // CurrentFileEntry
  bool ftp_index_writing = false;                    // FtpIndexWriting
  bool per_area_footer = false;  // a footer of a per-area output (ftp index, HTML list) is written
  int32_t list_part_primary = -1;                    // ListPartNumbers: primary number
  int32_t list_part_secondary = 0;                   // ListPartNumbers: secondary number
  const DupeItemView* dupe_first = nullptr;          // DupeRecImage with its group's directory
  const DupeItemView* dupe_current = nullptr;        // CurrentDupeEntry

  // The statistics records the list being written keeps for the current area and division
  // (false: the list has none); filled in by the unit that keeps them.
  bool (*area_stats)(const ListRec& list, ListStatsView& view) = nullptr;
  bool (*division_stats)(const ListRec& list, ListStatsView& view) = nullptr;
};

TemplateRunState& TemplateRun();
