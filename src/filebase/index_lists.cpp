#include "filebase/index_lists.h"

#include <memory>
#include <vector>

#include "config/config_output.h"
#include "filebase/area_list_state.h"
#include "filebase/area_lookups.h"
#include "filebase/list_output_files.h"
#include "filebase/run_context.h"
#include "foundation/area_records.h"
#include "foundation/dates.h"
#include "foundation/defines.h"
#include "foundation/file_base_state.h"
#include "foundation/file_entry.h"
#include "foundation/list_records.h"
#include "foundation/run_halt.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "services/file_operations.h"
#include "template/template_context.h"
#include "template/template_expansion.h"
#include "template/template_file.h"
#include "template/template_lookups.h"

namespace {

constexpr int kBody = 0;
constexpr int kEntryLine = 2;

IndexListSlotRec& Slot(ListDefState& lists, int slot) {
  return lists.index_slots[static_cast<std::size_t>(slot)];
}

ListRec& BaseList(ListDefState& lists, int slot) { return *Slot(lists, slot).lists.front(); }

IndexSlotPages& PagesOf(IndexPages& run_pages, ListDefState& lists, int slot) {
  IndexSlotPages& pages = run_pages[static_cast<std::size_t>(slot)];
  if (pages.by_name.empty()) {
    for (const auto& list : Slot(lists, slot).lists)
      pages.by_name.emplace(ExtractFileName(list->file_name), list.get());
  }
  return pages;
}

bool HoldsDepth(uint32_t set, int depth) {
  return depth >= 0 && depth < kMaxIndexDepth && (set >> depth & 1u) != 0;
}

bool AnyAreaWithBit(const DivisionRec& division, uint32_t bit) {
  for (const AreaRec* area = division.areas; area; area = area->next)
    if (area->index_bits & bit) return true;
  return false;
}

// The template context of a page written as HTML or not: a division's own page is written as
// the page of its level is.
TemplateContext PageContext(const RunContext& run, const ListRec& page, bool html) {
  TemplateContext ctx = ListTemplateContext(run, page);
  ctx.output.html = html;
  return ctx;
}

// A page is opened with its first line: the list head, then the GROUPTITLE body. A division's
// page is finished only at the end of the run: its file is made then where it can be
// (CreateListFile), the base page at once.
void OpenPage(int slot, ListRec& page, RunContext& run, bool html) {
  ListDefState& lists = run.config_output.lists;
  IndexSlotPages& pages = PagesOf(run.index_pages, lists, slot);
  if (pages.touched.empty() || pages.touched.back() != &page) pages.touched.push_back(&page);
  if (page.open) return;
  CreateListFile(run.list_files, page, false, run, &page != &BaseList(lists, slot));
  WriteListTemplate(run.list_files, page, page.templates[kTplGroupTitle].get(), kCtxGroupTitle,
                    kBody, PageContext(run, page, html));
}

// One line per area of the division with entries for the slot (the GROUPHEADER entry line).
// The last area written stays the current one (page names take its tag).
void WriteAreaLines(int slot, ListRec& page, DivisionRec& division, RunContext& run,
                    bool html) {
  ListDefState& lists = run.config_output.lists;
  ListRec& base = BaseList(lists, slot);
  const uint32_t bit = 1u << slot;
  for (AreaRec* area = division.areas; area; area = area->next) {
    if (!(area->index_bits & bit)) continue;
    run.where.area = area;
    if (base.part_number == -1) ++base.part_counter;
    run.list_part_secondary = base.part_counter;
    OpenPage(slot, page, run, html);
    WriteListTemplate(run.list_files, page, page.templates[kTplGroupHeader].get(),
                      kCtxGroupTitle, kEntryLine, PageContext(run, page, html));
  }
}

// A page of the slot made from its first list.
ListRec* MakePage(IndexPages& pages, ListDefState& lists, int slot, const std::string& leaf,
                  int level, const AreaContext& where) {
  ListRec& base = BaseList(lists, slot);
  if (leaf.empty()) {
    // Without SUBIDXNAME the pages of the divisions would have no names.
    Run().error_detail = "SUBIDXNAME of " + base.file_name;
    HaltRun(ExitCode::kCannotCreate);
  }
  std::unique_ptr<ListRec> page = CopyListDefinition(base);
  page->open = false;
  page->filter = base.filter;
  page->generated_part = true;
  page->file_name = ExtractDir(base.file_name) + leaf;
  page->title = ExpandPartFileName(where, 0, base.sub_index_title, level - 1, level - 1);
  ListRec* made = page.get();
  Slot(lists, slot).lists.push_back(std::move(page));
  PagesOf(pages, lists, slot).by_name.emplace(ExtractFileName(made->file_name), made);
  return made;
}

int CountUsedSlots(const ListDefState& lists) {
  const int last = lists.index_list_count;
  return last < 0 ? 0 : (last + 1 < kMaxIndexLists ? last + 1 : kMaxIndexLists);
}

}  // namespace

int UsedIndexSlots(const ListDefState& lists) { return CountUsedSlots(lists); }

std::string IndexSlotListName(ListDefState& lists, int slot) {
  if (slot < 0 || slot >= CountUsedSlots(lists) || Slot(lists, slot).lists.empty()) return {};
  return BaseList(lists, slot).file_name;
}

uint32_t* IndexSlotLevelSet(ListDefState& lists, int slot) {
  if (slot < 0 || slot >= CountUsedSlots(lists)) return nullptr;
  return &Slot(lists, slot).level_set;
}

void StartIndexBlock(ListDefState& lists, int slot) {
  if (slot < 0 || slot >= CountUsedSlots(lists)) return;
  IndexListSlotRec& rec = Slot(lists, slot);
  rec.depth_mark = static_cast<uint16_t>(rec.level - 1);
  rec.depth_marks.fill(0);
  rec.level_set = 0;
}

void CountIndexEntries(int slot, uint32_t& any, uint32_t& listed, const RunContext& run) {
  ListDefState& lists = run.config_output.lists;
  any = listed = 0;
  if (slot < 0 || slot >= CountUsedSlots(lists) || Slot(lists, slot).lists.empty()) return;
  const ListRec& list = BaseList(lists, slot);
  const AreaRec* area = run.where.area;
  const bool keeps_offline =
      !IsRemoveOfflineArea(run.settings, area, run.where.division, false);
  const bool hidden = list.hide_type_cd && IsCdArea(area);
  const bool area_taken = ListFilterPasses(run.where, list.filter);
  for (const auto& entry : run.area_lists.entries) {
    // Comment runs (and lines that are no entry) are no files: they count nowhere.
    if (entry->is_comment || entry->verbatim) continue;
    bool flag = entry->size > 0 || keeps_offline;
    if (flag) ++any;
    // Only an entry the list takes counts as listed: one its FILE items leave out, or one
    // the move rule takes away, is not in the list, so no page may link to it.
    const SelectionItemRec* item = nullptr;
    if (!MatchListFileItems(run.where, list.filter, std::string_view(entry->file_name)) ||
        !CheckMoveOldFile(run.settings, run.where, *entry, item, true)) {
      flag = false;
    } else if (list.type == kListIndexNew) {
      flag = IsWithinDays(entry->stamp, list.days, true, run.settings.start_unix_time);
    }
    if (flag && !hidden && area_taken) ++listed;
  }
}

std::string FindIndexLevelList(IndexPages& run_pages, ListDefState& lists, int slot,
                               ListRec*& list, std::string_view name, int level,
                               const AreaContext& where) {
  IndexListSlotRec& rec = Slot(lists, slot);
  ListRec& base = BaseList(lists, slot);
  list = &base;
  if (level >= 2) {
    const std::string wanted =
        name.empty() ? ExpandPartFileName(where, 0, base.sub_index_name, rec.depth_mark, level - 1)
                     : std::string(name);
    IndexSlotPages& pages = PagesOf(run_pages, lists, slot);
    auto found = pages.by_name.find(wanted);
    if (found != pages.by_name.end()) {
      list = found->second;
    } else {
      const std::string leaf =
          name.empty() ? ExpandPartFileName(where, 0, base.sub_index_name, rec.depth_mark, level)
                       : std::string(name);
      list = MakePage(run_pages, lists, slot, leaf, level, where);
    }
  }
  if (!name.empty()) return {};
  return ExpandPartFileName(where, 0, list->sub_index_name, rec.level, level);
}

void WriteIndexLevel(int slot, DivisionRec* top, RunContext& run) {
  ListDefState& lists = run.config_output.lists;
  if (slot < 0 || slot >= CountUsedSlots(lists) || Slot(lists, slot).lists.empty() ||
      top == nullptr)
    return;
  IndexListSlotRec& rec = Slot(lists, slot);
  ListRec& base = BaseList(lists, slot);
  // The division at work follows the walk (page names take its tag) and is the same afterwards.
  const uint32_t bit = 1u << slot;

  const DivisionRec* const stop = run.where.division;
  std::string sub_name;
  std::string previous = ExtractFileName(base.file_name);
  SetDefine(run.defines, "IDXBASE", previous);
  if (top->depth < kMaxIndexDepth) rec.depth_marks[top->depth] = rec.depth_mark;

  for (DivisionRec* division = top; division != nullptr && division != stop;) {
    run.where.division = division;
    const int d = division->depth;
    const bool own_level = HoldsDepth(division->index_level_sets[static_cast<std::size_t>(slot)], d);
    bool written = false;

    if (!(division->counter & bit) && HoldsDepth(rec.level_set, d)) {
      // The part number counts the divisions with lines (not under SINGLEAREALIST).
      if (own_level && base.part_counter == -1 && AnyAreaWithBit(*division, bit))
        ++base.part_number;
      ListRec* page = nullptr;
      sub_name = FindIndexLevelList(run.index_pages, lists, slot, page, "", d, run.where);
      const bool html = page->html_format;
      run.list_part_primary = base.part_number;
      run.list_part_secondary = base.part_counter;
      SetDefine(run.defines, "IDXPREV", previous);

      if (d == 0) {
        SetDefine(run.defines, "IDXDEPTH", "0");
        SetDefine(run.defines, "IDXNEXT", "");
        WriteAreaLines(slot, *page, *division, run, html);
      } else if (own_level) {
        // The division's line in the page of its level, linking to its own page.
        SetDefine(run.defines, "IDXDEPTH", std::to_string(d - 1));
        SetDefine(run.defines, "IDXNEXT", sub_name);
        previous = ExtractFileName(page->file_name);
        OpenPage(slot, *page, run, html);
        WriteListTemplate(run.list_files, *page, page->templates[kTplGroupHeader].get(),
                          kCtxGroupTitle, kBody, PageContext(run, *page, html));
        // Its own page, with the lines of its areas.
        SetDefine(run.defines, "IDXPREV", previous);
        SetDefine(run.defines, "IDXNEXT", "");
        FindIndexLevelList(run.index_pages, lists, slot, page, sub_name, d + 1, run.where);
        SetDefine(run.defines, "IDXDEPTH", std::to_string(d));
        WriteAreaLines(slot, *page, *division, run, html);
        written = true;
      }
    }

    DivisionRec* next = division->next;
    if (next != nullptr && next != stop && next->depth != d) {
      const int nd = next->depth;
      if (nd > d) {
        rec.depth_mark = static_cast<uint16_t>(rec.level - 1 + (nd - d));
      } else if (nd >= 0 && nd < kMaxIndexDepth) {
        // Back up: the mark the walk had at that depth, however many levels it climbs.
        rec.depth_mark = rec.depth_marks[static_cast<std::size_t>(nd)];
      }
      if (nd >= 0 && nd < kMaxIndexDepth) rec.depth_marks[static_cast<std::size_t>(nd)] = rec.depth_mark;
    }
    if (written) ++rec.level;
    division = next;
  }
  run.where.division = stop;

  // Pages give back their descriptors, their lines kept in memory until the pages are closed
  // at the end of the run: a tree of hundreds of pages never holds hundreds of open files, and
  // a page is not opened again for each block that adds to it.
  IndexSlotPages& pages = PagesOf(run.index_pages, lists, slot);
  for (ListRec* page : pages.touched)
    if (page != &base) HoldListFile(run.list_files, *page);
  pages.touched.clear();
}
