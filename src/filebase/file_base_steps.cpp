/*
 * Keeps one table of replaceable run steps, preset to routines that do nothing or answer none, so
 * a step can be called before its unit has put the real one in.
 */
#include "filebase/file_base_steps.h"

namespace {

void Nothing() {}

void NoListFile(ListRec*, bool, const RunContext&) {}
int NoSlots() { return 0; }
std::string NoName(int) { return {}; }
uint32_t* NoLevelSet(int) { return nullptr; }
// Both counts are outputs, so they are cleared rather than left as the caller had them.
void NoCount(int, uint32_t& any, uint32_t& listed, const RunContext&) { any = listed = 0; }
void NoArea(const RunContext&) {}
void NoIndexLevel(int, DivisionRec*, RunContext&) {}
void NoClose(uint32_t&, uint32_t, RunContext&) {}
void NoFinish(RunContext&) {}
void NoTotals(const RunContext&) {}
uint32_t NoLists() { return 0; }
void NoPacket(ListRec*) {}

}  // namespace

FileBaseSteps& Steps() {
  // Built on the first call, so it is ready even for a caller in another unit's static
  // initialisation.
  static FileBaseSteps steps{
      .create_list_file = NoListFile,
      .read_area_list = NoArea,
      .write_bbs_totals = NoTotals,
      .used_index_slots = NoSlots,
      .index_slot_list_name = NoName,
      .index_slot_level_set = NoLevelSet,
      .count_index_entries = NoCount,
      .write_index_level = NoIndexLevel,
      .close_output_lists = NoClose,
      .count_open_lists = NoLists,
      .close_ok_files = Nothing,
      .write_list_packet = NoPacket,
      .finish_run = NoFinish,
  };
  return steps;
}
