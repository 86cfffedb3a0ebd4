// What a template expansion and the layout of an entry depend on, passed to them as one value:
// the place in the file base, the output being written, the entry, the run's totals and clock.
// The variable routines read nothing else of the run; FILEDESC and FREEDWNLD leave what they
// find in the entry layout the context points at.
#pragma once

#include <cstdint>

#include "foundation/file_base_state.h"
#include "foundation/setting_records.h"

struct AreaRec;
struct BannerState;
struct DivisionRec;
struct FileEntryRec;
struct ListRec;
struct Settings;
struct AreaBbsTotalsRec;
struct BbsLineTexts;
struct DupeItemView;
struct ListStatsView;
struct EntryWriterState;

// The area and division being written.
struct AreaContext {
  const AreaRec* area = nullptr;
  const DivisionRec* division = nullptr;
};

// The output being written.
struct OutputContext {
  bool html = false;             // an HTML page
  bool ftp_index = false;        // an ftp index
  bool per_area_footer = false;  // the footer of a per-area output (ftp index, HTML list)
  const ListRec* list = nullptr;  // the output list, or nullptr
  int32_t list_part_primary = -1;   // part numbers CURNUMBER shows
  int32_t list_part_secondary = 0;
  // The width of the name column: the area's FNAMELEN width in its lists, else the default.
  uint16_t file_name_width = kDefaultFileNameWidth;
};

struct TemplateContext {
  explicit TemplateContext(const Settings& run_settings) : settings(run_settings) {}

  const Settings& settings;
  AreaContext where;
  OutputContext output;
  const FileEntryRec* entry = nullptr;  // the entry being written, or nullptr
  const BbsLineTexts* texts = nullptr;  // the parse of that entry's line, or nullptr
  const DupeItemView* dupe_first = nullptr;    // the first file of a duplicate group
  const DupeItemView* dupe_current = nullptr;  // the duplicate being written
  const AreaBbsTotalsRec* bbs_totals = nullptr;  // the area's totals, or nullptr
  uint32_t run_start_stamp = 0;
  uint16_t today_weekday = 0;
  // The statistics records the list keeps for the current area and division.
  bool (*area_stats)(const ListRec& list, ListStatsView& view) = nullptr;
  bool (*division_stats)(const ListRec& list, ListStatsView& view) = nullptr;
  EntryWriterState* layout = nullptr;  // where FILEDESC and FREEDWNLD record; nullptr: nowhere
  BannerState* banner = nullptr;  // the banner FONTSTR prints (the run's); nullptr: none printed
  // The run's defines: IF and VAR read them, VAR sets them. nullptr: none (nothing is found,
  // nothing is set).
  DefineList* defines = nullptr;
};
