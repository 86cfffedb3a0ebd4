// The division and area records that the area file reader builds and the main run walks.
//
// Divisions form a singly linked list (DivisionList); each division holds the singly linked
// list of its areas. The records are owned by an AreaFileState (the program that reads the area
// file owns one for its run) and live as long as it does; the links are plain pointers, so
// inserting a record never moves another one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Area type bits (TYPE keyword of an area).
constexpr uint8_t kAreaTypeDateList = 1;  // DATELIST
constexpr uint8_t kAreaTypeCd = 2;        // CD
constexpr uint8_t kAreaTypeSlow = 4;      // SLOW

constexpr int kIndexSlotCount = 5;  // index-list slots

struct AreaRec {
  AreaRec* next = nullptr;     // next area of the division
  std::string tag;             // the area's name, upper case (without the division's tag)
  std::string access;          // level part of ACCESS
  std::string second_access;   // flag part of ACCESS (after '/')
  std::string download_dir;    // DOWNLOAD, upper case, ending in '\'
  std::string list_file;       // FILELIST, upper case; empty: FILES.BBS of the download directory
  std::string description;     // FILEINFO / DESC, case kept
  uint8_t type = 0;            // kAreaType* bits
  uint32_t index_bits = 0;     // index slots for which the area has listable entries
};

// Whether the area is a CD area (TYPE CD); no area is none.
inline bool IsCdArea(const AreaRec* area) {
  return area != nullptr && (area->type & kAreaTypeCd) != 0;
}

struct DivisionRec {
  DivisionRec* next = nullptr;  // next division of DivisionList
  std::string tag;              // upper case; nested: parent's tag + "." + own name
  std::string access;           // level part of the access word
  std::string second_access;    // flag part of the access word (after '/')
  std::string title;            // rest of the FILEDIVISIONBEGIN line, case kept
  AreaRec* areas = nullptr;     // first area of the division
  uint16_t depth = 0;           // nesting depth at creation (1 = outermost; 0 = default division)
  uint32_t counter = 0;         // the main run's set of index slots without listable entries
  std::array<uint32_t, kIndexSlotCount> index_level_sets{};  // one depth set per index slot
};

// The state of the area file and of the walk over it: the records and the reader's place.
struct AreaFileState {
  DivisionRec* division_list = nullptr;     // DivisionList (without the default division
                                            // until the main run links it in)
  DivisionRec* default_division = nullptr;  // DefaultDivision: areas outside any division
  // The reader's place in the area file, which the control-file pass moves to the area it works
  // in. The main run takes its starting place from here once and then carries the area and
  // division at work in its own context.
  DivisionRec* current_division = nullptr;  // CurrentDivision
  AreaRec* current_area = nullptr;          // CurrentArea
  std::vector<DivisionRec*> division_stack; // open FILEDIVISIONBEGIN blocks, innermost last
  uint16_t division_depth = 0;              // division depth while reading
  bool in_area = false;                     // in-area flag while reading
  uint32_t area_count = 0;                  // AreaCount: areas read
  uint16_t area_name_width = 0;             // AreaNameWidth: longest qualified area name

  // Storage of every record made by NewDivisionRec / NewAreaRec.
  std::vector<std::unique_ptr<DivisionRec>> division_store;
  std::vector<std::unique_ptr<AreaRec>> area_store;
};

// A new, unlinked record owned by `areas`; texts empty, numbers zero.
DivisionRec* NewDivisionRec(AreaFileState& areas);
AreaRec* NewAreaRec(AreaFileState& areas);
