// The few steps of the main run that it reaches through a table, so that tests can replace them
// with recording ones (the run calls the other units of the file base by name). Every step
// starts as a routine that does nothing (queries answer "none"); the unit that carries it out
// puts its own routine in at the program start.
#pragma once

#include <cstdint>
#include <string>

struct DivisionRec;
struct ListRec;
struct RunContext;

// Reading an area's list and its totals, creating the list files, the index lists and the end
// of the run.
struct FileBaseSteps {
  // Creates a list's file as the run starts; with `erase_only` (ANNOUNCE lists) the old file
  // is only removed.
  void (*create_list_file)(ListRec* list, bool erase_only, const RunContext& run);
  // Per area.
  void (*read_area_list)(const RunContext& run);
  void (*write_bbs_totals)(const RunContext& run);
  // Index lists.
  int (*used_index_slots)();             // number of index slots in use
  std::string (*index_slot_list_name)(int slot);  // file name of the slot's first list
  uint32_t* (*index_slot_level_set)(int slot);
  // Counts an area's entries for a slot: `any` file entries (not comment runs) that are on disk
  // or kept offline, `listed` those that the slot's first list takes (an entry counts there
  // only when it passes the list's FILE items and stays by the move rule).
  void (*count_index_entries)(int slot, uint32_t& any, uint32_t& listed, const RunContext& run);
  void (*write_index_level)(int slot, DivisionRec* top, RunContext& run);
  // End of the run.
  // Closes the index lists and every list of the chain (dupe list, area reports, footers, the
  // last page), sending each list with CREATEPKT destinations through `write_list_packet`.
  // `closed` counts the lists closed, for the progress against `open_count`.
  void (*close_output_lists)(uint32_t& closed, uint32_t open_count, RunContext& run);
  uint32_t (*count_open_lists)();        // open index lists and open lists that are not DYNAMIC
  // Appends the OK files' footers, closes them and gives them their configured names.
  void (*close_ok_files)();
  // Sends a closed list as FTN messages to its CREATEPKT destinations.
  void (*write_list_packet)(ListRec* list);
  void (*finish_run)(RunContext& run);
};

FileBaseSteps& Steps();
