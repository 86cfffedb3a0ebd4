// The records of the output lists: what a FILELIST block of the configuration defines and what
// the main run and the templates keep of each list while it is written.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/dos_files.h"
#include "foundation/setting_records.h"

struct TemplateRec;
struct DivisionRec;
struct DivisionStatsRec;  // per-division statistics of a list (kept by the main run)
struct AreaStatsRec;      // per-area statistics of a list (kept by the main run)

// ListType.
enum ListType : uint8_t {
  kListAll = 0,
  kListNew = 1,
  kListPart = 2,
  kListReport = 3,
  kListOrphan = 4,
  kListAnnounce = 5,
  kListDupe = 6,
  kListIndexAll = 7,
  kListIndexNew = 8,
};

// Template slots of a list, in this order.
enum ListTemplate : int {
  kTplListTitle = 0, kTplGroupTitle, kTplGroupHeader, kTplGroupFooter, kTplAreaHeader,
  kTplAreaFooter, kTplReportHeader, kTplReportFooter, kListTemplateCount
};

// FtnAddress: zone, net, node, point.
struct FtnAddress {
  uint16_t zone = 0, net = 0, node = 0, point = 0;
};

// Kludge flags of a packet destination.
constexpr uint8_t kKludgeSeenBy = 1;
constexpr uint8_t kKludgePath = 2;

// PktDestRec: one message destination of a list.
struct PktDestRec {
  FtnAddress origin;
  FtnAddress destination;
  std::string from_name;    // MSGHEADER
  std::string to_name;      // MSGHEADER
  std::string subject;      // MSGHEADER
  std::string origin_line;  // MSGORIGIN
  std::string area_tag;     // empty: netmail, else echomail in that area
  uint8_t kludge_flags = 0;
};

// ListPageRec: one page of a list that is sent as messages, a stretch of the list's file. The
// list writer cuts a page whenever enough text was written since the last cut, and a last one
// when the list is finished; the packet writer sends one message per page.
struct ListPageRec {
  uint16_t number = 0;  // 1 for the page that starts at offset 0, else the previous page's + 1
  uint32_t start = 0;   // offset of the page in the list file
  uint32_t length = 0;  // bytes of the page
};

// ArchiveTargetRec: a further archive of a list.
struct ArchiveTargetRec {
  std::string file_name;  // upper case
  uint8_t delete_flag = 0;
};

// The statistics of a list (filled by the main run).
struct ListStatsRec {
  int32_t areas_with_hits = 0;
  double bytes = 0;
  int32_t files = 0;
  uint16_t count = 0;
  std::string newest_name;  // at most 12 characters
  uint32_t newest_size = 0;
  uint32_t newest_date = 0;
};

// ListRec: the definition and run state of one output list.
struct ListRec {
  DosFile output_file;                 // the list's open output file
  std::string file_name;               // as in the header, upper case
  std::string sub_index_name;          // SUBIDXNAME, SINGLEAREALIST
  std::string sub_index_title;         // SUBIDXTITLE, SINGLEAREALIST
  int32_t part_number = 0;             // -1 with SINGLEAREALIST
  int32_t part_counter = -1;           // 0 with SINGLEAREALIST
  std::array<std::shared_ptr<TemplateRec>, kListTemplateCount> templates;
  uint8_t type = kListAll;             // ListType
  std::string title;
  bool html_format = false;            // HTMLFORMAT
  bool open = false;
  bool dynamic = false;                // DYNAMIC
  StringList header_files;             // LISTHEADERFILE
  StringList footer_files;             // LISTFOOTERFILE
  std::vector<PktDestRec> packet_destinations;  // CREATEPKT
  std::vector<ListPageRec> pages;      // in the order cut: page 1 first, the last page at the back
  uint32_t largest_page = 0;           // length of the longest page
  std::string archiver_name;           // ARCHIVELIST
  std::string archive_name;            // ARCHIVELIST
  std::vector<ArchiveTargetRec> archive_targets;  // ADDTOARCHIVE
  bool delete_old_archive = false;     // DELOLDARCHIVE
  bool delete_after_archiving = false; // ARCHIVELIST ... DELETE
  uint16_t days = 0;                   // NEW lists, SKIPOLDERTODAY
  bool area_report = false;            // ADDAREAREPORT
  bool run_flag = false;
  SelectionList filter;                // FILTER
  ListStatsRec stats;
  std::vector<std::shared_ptr<DivisionStatsRec>> division_stats;
  DivisionStatsRec* current_division_stats = nullptr;
  AreaStatsRec* current_area_stats = nullptr;
  DivisionRec* division = nullptr;
  bool hide_type_cd = false;           // HIDETYPECD
  bool generated_part = false;
};

constexpr int kMaxIndexLists = 5;

constexpr int kMaxIndexDepth = 32;  // division depths that the 32-bit level sets can mark

// IndexListSlotRec: the chain of one INDEX list (the defined list first, the base page; the
// sub-index pages that the main run makes follow it) and the main run's counters of the tree
// of pages.
struct IndexListSlotRec {
  std::vector<std::unique_ptr<ListRec>> lists;
  // Running number of the sub-index pages written: 1 when the slot is filled, one more for
  // every division of depth 1 or more that is written.
  uint16_t level = 0;
  // The number that names the pages looked up for the current depth; level - 1 at the start
  // of every division block.
  uint16_t depth_mark = 0;
  // The depth mark of every depth the walk of the current block has entered, so that it is
  // found again when the walk comes back up from deeper divisions (any number of levels).
  std::array<uint16_t, kMaxIndexDepth> depth_marks{};
  // Bit d: some area of the block at depth d (or below it) had entries for the slot; empty at
  // the start of every block.
  uint32_t level_set = 0;
};

struct ListDefState {
  std::vector<std::unique_ptr<ListRec>> list_def_list;  // ListDefList: every non-INDEX list
  std::array<IndexListSlotRec, kMaxIndexLists> index_slots;  // IndexListSlots
  int index_list_count = -1;            // IndexListCount: last used slot, -1 when none
  ListRec* current_list = nullptr;      // CurrentList: the block being read
  PktDestRec* current_pkt_dest = nullptr;
  bool dupe_list_defined = false;       // DupeListDefined
  bool archive_lists_used = false;      // ArchiveListsUsed
};
