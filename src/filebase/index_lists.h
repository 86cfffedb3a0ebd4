// INDEX lists: a tree of pages that follows the division tree. The base page is the list's own
// file; every division of depth 1 or more with entries for the list gets a line in the page of
// its level and a sub-index page of its own (named from SUBIDXNAME, titled from SUBIDXTITLE)
// that holds the lines of its areas and of its sub-divisions.
//
// While the areas are processed the main run only marks which divisions, areas and depths had
// entries for which slot (CountIndexEntries tells it); at the end of every division block it
// calls WriteIndexLevel once per used slot. The templates learn how the pages link through the
// defines IDXBASE (the base page), IDXPREV (the page above), IDXNEXT (a division's own page)
// and IDXDEPTH. The pages are finished and closed with the other lists at the end of the run.
//
// Pages are found by their file name through a map per slot, which the run keeps
// (RunContext::index_pages). A page gives back its descriptor after its block; its next write
// reopens it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/list_records.h"

struct AreaContext;
struct DivisionRec;
struct ListDefState;
struct ListRec;
struct RunContext;

// What the run keeps of one slot's pages besides the slot's record.
struct IndexSlotPages {
  // The slot's pages by their file name without directory (the base page included); the first
  // page of a name in chain order is the one found. Filled at the slot's first look-up.
  std::unordered_map<std::string, ListRec*> by_name;
  // The pages that the current block wrote into; they give back their descriptors after it.
  std::vector<ListRec*> touched;
};
// The pages of every slot of a run.
using IndexPages = std::array<IndexSlotPages, kMaxIndexLists>;

// The slots are those of the INDEX lists of `lists` (the reader's output; the run's
// config_output).

// The number of index slots in use.
int UsedIndexSlots(const ListDefState& lists);
// The file name of the slot's first list (the base page).
std::string IndexSlotListName(ListDefState& lists, int slot);
// The slot's level set (bit d: the block had entries at depth d or below it).
uint32_t* IndexSlotLevelSet(ListDefState& lists, int slot);
// Start of a division block: the depth mark := level - 1, the level set empty.
void StartIndexBlock(ListDefState& lists, int slot);

// Counts the entries of the run's area for a slot: `any` the file entries (not comment runs) that
// are on disk or kept offline; `listed` those the slot's first list takes: they pass its FILE
// items and stay by the move rule in list mode, are new enough for a NEW index, the area is
// not a CD area hidden by HIDETYPECD and passes the list's FILTER.
void CountIndexEntries(int slot, uint32_t& any, uint32_t& listed, const RunContext& run);

// Sets `list` to the slot's page for a level, making it when the slot has none yet: the base
// page for levels 0 and 1; otherwise the page called `name`, or, when `name` is empty, the page
// named from SUBIDXNAME with the depth mark for the level above. With an empty `name` the
// result is the name of the sub-index page below the level (SUBIDXNAME with the slot's level),
// else empty. Names take the tags of the area and division of `where`. The slot's pages are
// looked up, and a page made is added, in `pages`.
std::string FindIndexLevelList(IndexPages& pages, ListDefState& lists, int slot,
                               ListRec*& list, std::string_view name, int level,
                               const AreaContext& where);

// Writes the lines of the division block that starts at `top` and ends before the run's
// division into the slot's pages, in the run's context. The run's division is the same
// afterwards; its area is left as the walk set it, and so are the part numbers.
void WriteIndexLevel(int slot, DivisionRec* top, RunContext& run);
