#include "filebase/output_list_writer.h"

#include <string>
#include <vector>

#include "console/break_question.h"
#include "console/run_display.h"
#include "config/config_output.h"
#include "console/status_windows.h"
#include "filebase/announce_check.h"
#include "filebase/area_list_reader.h"
#include "filebase/area_list_state.h"
#include "filebase/area_lookups.h"
#include "filebase/dupe_check.h"
#include "filebase/entry_order.h"
#include "filebase/index_lists.h"
#include "filebase/list_output_files.h"
#include "filebase/run_context.h"
#include "foundation/area_records.h"
#include "foundation/dates.h"
#include "foundation/defines.h"
#include "foundation/desc_store.h"
#include "foundation/file_base_state.h"
#include "foundation/file_entry.h"
#include "foundation/list_records.h"
#include "foundation/selection_matching.h"
#include "foundation/settings.h"
#include "platform/dos_errors.h"
#include "services/file_operations.h"
#include "template/entry_line.h"
#include "template/entry_writer.h"
#include "template/template_context.h"
#include "template/template_expansion.h"
#include "template/template_file.h"
#include "template/template_lookups.h"

namespace {

constexpr int kBody = 0;
constexpr int kEntryLine = 2;

const TemplateRec* Tpl(const ListRec& list, ListTemplate slot) {
  return list.templates[slot].get();
}

bool HasBody(const TemplateRec* templ) { return TemplateHasPart(templ, kBody); }

// Whether a list takes an entry at all: its FILE items and the move rule in list mode.
bool ListTakesEntry(const ListRec& list, const FileEntryRec& entry, const RunContext& run) {
  const SelectionItemRec* item = nullptr;
  return MatchListFileItems(run.where, list.filter, std::string_view(entry.file_name)) &&
         CheckMoveOldFile(run.settings, run.where, entry, item, true);
}

// Whether the list takes an entry by the list's type and the entry's kind (the caller applies
// HIDETYPECD).
bool SelectEntry(const ListRec& list, const FileEntryRec& entry, const RunContext& run) {
  if (entry.verbatim || !ListTakesEntry(list, entry, run)) return false;
  if (entry.is_comment) {
    return (list.type == kListAll || list.type == kListPart) && run.settings.add_comment &&
           TemplateHasPart(Tpl(list, kTplAreaHeader), kEntryLine);
  }
  switch (list.type) {
    case kListAll:
    case kListPart:
    case kListReport:
      return entry.size > 0 ||
             !IsRemoveOfflineArea(run.settings, run.where.area, run.where.division, false);
    case kListNew:
      return IsWithinDays(entry.stamp, list.days, true, run.settings.start_unix_time);
    case kListOrphan:
      return entry.orphan_added;
    case kListAnnounce:
      return entry.announce_candidate && entry.size > 0;
    default:
      return true;
  }
}

// `newest_time` holds the time of list.stats.newest_date (IsNewerThan with the flag set, the
// newest file's time kept rather than converted for every entry).
void CountSelectedFile(ListRec& list, const FileEntryRec& entry, int64_t start_unix_time,
                       int64_t& newest_time) {
  AreaStatsRec& area = *list.current_area_stats;
  DivisionStatsRec& division = *list.current_division_stats;
  area.files += 1;
  division.files += 1;
  list.stats.files += 1;
  if (entry.size > 0) {
    area.bytes += entry.size;
    division.bytes += entry.size;
    list.stats.bytes += entry.size;
  }
  const int64_t time = DosStampToUnixTime(entry.stamp);
  if (time > newest_time && newest_time <= start_unix_time && time <= start_unix_time) {
    list.stats.newest_name = std::string(entry.file_name).substr(0, 12);
    list.stats.newest_size = static_cast<uint32_t>(entry.size);
    list.stats.newest_date = entry.stamp;
    newest_time = time;
  }
}

void CountAreaWithHits(ListRec& list) {
  list.stats.areas_with_hits += 1;
  list.current_division_stats->areas += 1;
}

// The duplicate check of a DUPE list for the current area; what it finds counts in the area's
// statistics.
void DupeStep(ListRec& list, RunContext& run) {
  if (!DupeCheckIsOn(run.dupes)) return;
  const DupeAreaResult found =
      CheckAreaDupes(run.settings, run.dupes, run.config_output.dupe_work_file, run.areas,
                     run.area_lists,
                     run.where, &list, [&list, &run](const FileEntryRec& entry) {
                       return ListTakesEntry(list, entry, run);
                     },
                     run.idle);
  list.current_area_stats->files += static_cast<int32_t>(found.files);
  list.current_area_stats->bytes += static_cast<double>(found.bytes);
  list.current_division_stats->files += static_cast<int32_t>(found.files);
  list.current_division_stats->bytes += static_cast<double>(found.bytes);
  run.state.dupes_found += found.files;
  run.state.dupe_bytes += static_cast<double>(found.bytes);
  if (list.current_area_stats->files > 0) CountAreaWithHits(list);
}

void CreateOnDemand(ListRec& list, RunContext& run) {
  if (list.open) return;
  CreateListFile(run.list_files, list, false, run);
  NextListPartNumber(run.list_files, list);
}

// Writes the group title of a division block, once, at its first area with files: it shows
// the block's division.
void WriteGroupTitle(ListRec& list, RunContext& run) {
  if (list.division == nullptr) return;
  const TemplateRec* title = Tpl(list, kTplGroupTitle);
  if (HasBody(title)) CutListPage(run.list_files, list, false, run.settings);
  TemplateContext ctx = ListTemplateContext(run, list);
  ctx.where.division = list.division;
  WriteListTemplate(run.list_files, list, title, kCtxGroupTitle, kBody, ctx);
  list.division = nullptr;
}

// Writes the area header, the selected entries and the area footer. An entry that another list
// of the area lays out alike is laid out once (`shared`).
void WriteAreaEntries(ListRec& list, const std::vector<FileEntryRec*>& order,
                      const FileEntryRec* last_selected, RunContext& run,
                      SharedEntryLayouts& shared) {
  const TemplateRec* header = Tpl(list, kTplAreaHeader);
  if (!TemplateHasPart(header, kEntryLine)) return;
  const TemplateContext list_ctx = ListTemplateContext(run, list);
  CutListPage(run.list_files, list, false, run.settings);
  WriteListTemplate(run.list_files, list, header, kCtxGroupTitle, kBody, list_ctx);
  const int form = SharedEntryForm(shared, header, list_ctx);

  const uint32_t total = static_cast<uint32_t>(list.current_area_stats->files);
  uint32_t written = 0;
  const auto selected = [](const FileEntryRec& entry) { return entry.selected; };
  WalkEntries(run.defines, order, last_selected, selected, [&](FileEntryRec& entry) {
    CheckBreak();
    CutListPage(run.list_files, list, false, run.settings);

    TemplateContext ctx = list_ctx;
    ctx.entry = &entry;
    if (ListWritable(run.list_files, list)) {
      if (entry.is_comment && !list.html_format) {
        std::string text = ListedEntryText(entry);
        const uint32_t done = WriteRawEntry(list.output_file, entry, text, true);
        CheckListWrite(run.list_files, list, done == text.size() ? 0 : -kDosDiskFull);
      } else if (entry.is_comment) {
        CheckListWrite(run.list_files, list,
                       WriteHtmlCommentRun(list.output_file, ListedEntryText(entry),
                                           ctx.settings));
      } else {
        const EntryWriteResult result =
            WriteSharedFileEntry(list.output_file, entry, ListedEntryTextInto, header,
                                 BbsMinIndent(run.area_lists), run.area_lists.desc_column, ctx,
                                 shared, form);
        CheckListWrite(run.list_files, list, result.written);
        if (result.written > 0) ++written;
      }
    }
    Display().UpdateProgress(written, total, StatusWindow::kLeft);
  });
  WriteListTemplate(run.list_files, list, Tpl(list, kTplAreaFooter), kCtxGroupTitle, kBody,
                    list_ctx);
}

// Adds the current area to a list that is not DYNAMIC: the area's statistics records, the
// duplicate check of a DUPE list, the choice of entries and, but for a report, the group title
// and the area's entries.
void WriteAreaIntoList(ListRec& list, RunContext& run, SharedEntryLayouts& shared) {
  run.list_part_primary = list.part_number;
  run.list_part_secondary = list.part_counter + 1;
  // The newest file describes the area being written.
  list.stats.newest_name.clear();
  list.stats.newest_size = 0;
  list.stats.newest_date = kPackedStamp1980;

  // Statistics records for the area. An area the list leaves out would only get records that
  // count nothing, which no report shows: it gets them only when the list has none yet (a list
  // without any statistics writes only its report footer), so that a list per division does
  // not keep a record for every area of the run.
  const bool passes = ListFilterPasses(run.where, list.filter);
  if (passes || list.division_stats.empty()) {
    if (list.current_division_stats == nullptr ||
        list.current_division_stats->division != run.where.division)
      list.current_division_stats = AddDivisionStats(list.division_stats, run.where.division);
    list.current_area_stats = AddAreaStats(*list.current_division_stats, run.where.area);
  }

  if (list.type == kListDupe) {
    if (passes) DupeStep(list, run);
    return;
  }
  if (!passes) return;

  const auto& entries = run.area_lists.entries;
  if (list.type == kListOrphan && !list.open) {
    for (const auto& entry : entries) {
      if (entry->orphan_added) {
        CreateOnDemand(list, run);
        break;
      }
    }
  }
  if (list.type == kListAnnounce) {
    const uint8_t found = CheckAnnounceIndex(
        run.announce_index, run.area_lists, run.announce_index_path, run.where.area,
        AnnounceAgeOfDays(list.days), run.settings.start_unix_time,
        [&list, &run](const FileEntryRec& entry) { return ListTakesEntry(list, entry, run); });
    if (found != 0) CreateOnDemand(list, run);
  }

  const std::vector<FileEntryRec*> order = EntriesInOutputOrder(
      run.area_lists, run.settings.no_sort_list_list, run.where.area, run.where.division);
  const bool hide = list.hide_type_cd && IsCdArea(run.where.area);
  const FileEntryRec* last_selected = nullptr;
  int64_t newest_time = DosStampToUnixTime(list.stats.newest_date);
  for (FileEntryRec* entry : order) {
    entry->selected = !hide && SelectEntry(list, *entry, run);
    if (entry->selected) {
      if (!entry->is_comment)
        CountSelectedFile(list, *entry, run.settings.start_unix_time, newest_time);
      last_selected = entry;
    }
    entry->announce_candidate = false;
  }

  if (list.current_area_stats->files == 0) return;
  CountAreaWithHits(list);
  if (list.type == kListReport) return;

  Display().StartProgress("WR", ExtractFileName(list.file_name), StatusWindow::kLeft);
  if (list.type == kListAll || list.type == kListNew || list.type == kListPart)
    CreateOnDemand(list, run);
  WriteGroupTitle(list, run);
  WriteAreaEntries(list, order, last_selected, run, shared);
}

// The closing line of a list: "</html>" for an HTML list, else an empty line.
void WriteClosingLine(ListFilesState& files, ListRec& list) {
  WriteListLine(files, list, list.html_format ? "</html>" : "");
}

// A list split per area is closed after its area and waits for the next one.
void CloseAreaList(ListFilesState& files, ListRec& list) {
  if (list.open) {
    AppendListFiles(files, list, list.footer_files);
    WriteClosingLine(files, list);
    CloseListFile(files, list);
  }
  CloseListPart(list);
}

// --- End of the run ---------------------------------------------------------------------------

void ShowProgress(uint32_t closed, uint32_t open_count) {
  Display().UpdateProgress(closed, open_count, StatusWindow::kLeft);
}

// An index list is finished with its group footer, its footer files and the closing
// line. (A plain index list ends with an empty line as the other lists do, not with
// "</html>".)
void CloseIndexLists(uint32_t& closed, uint32_t open_count, RunContext& run) {
  // The pages are finished one by one and give back their descriptors, then put in place
  // together: one flush for all of them rather than one per page.
  std::vector<ListRec*> finished;
  ListDefState& defs = run.config_output.lists;
  const int slots = UsedIndexSlots(defs);
  for (int k = 0; k < slots && k < kMaxIndexLists; ++k) {
    auto& lists = defs.index_slots[static_cast<std::size_t>(k)].lists;
    if (lists.empty()) continue;
    Display().WriteMain("Finalize indexlist:  " + lists.front()->file_name + "\r\n");
    for (auto& list : lists) {
      if (!list->open) continue;
      WriteListTemplate(run.list_files, *list, Tpl(*list, kTplGroupFooter), kCtxGroupBody, kBody,
                        ListTemplateContext(run, *list));
      AppendListFiles(run.list_files, *list, list->footer_files);
      WriteClosingLine(run.list_files, *list);
      ParkListFile(run.list_files, *list);
      finished.push_back(list.get());
      ShowProgress(++closed, open_count);
    }
  }
  CloseListFilesTogether(run.list_files, finished);
}

// Writes the dupe list from the groups, with the first occurrence of each and its
// duplicates. Each line shows the area and division of its file, which stay the run's place.
// The header's entry line is compiled once and every line expanded from its pieces into one
// kept buffer, as WriteListTemplate would expand a copy of the line.
void WriteDupeList(ListRec& list, RunContext& run) {
  if (list.type != kListDupe || DupeGroupList(run.dupes).empty()) return;
  Display().WriteMain("Writing dupelist:   " + list.file_name + "\r\n");
  const TemplateRec* header = Tpl(list, kTplAreaHeader);
  WriteListTemplate(run.list_files, list, header, kCtxReport, kBody,
                    ListTemplateContext(run, list));
  CompiledEntryLine own;
  std::string text;
  const auto write_line = [&](uint8_t context, const TemplateContext& ctx) {
    if (!TemplateHasPart(header, kEntryLine) || !ListWritable(run.list_files, list)) return;
    CheckListWrite(run.list_files, list,
                   WriteEntryLinePart(list.output_file, header, context, ctx, own, text));
  };
  for (const auto& group : DupeGroupList(run.dupes)) {
    CutListPage(run.list_files, list, false, run.settings);
    const DupeItemView* first = SelectDupeGroup(run.dupes, run.config_output.dupe_work_file,
                                                run.areas, *group, run.where);
    if (first == nullptr) continue;
    TemplateContext first_ctx = ListTemplateContext(run, list);
    first_ctx.dupe_first = first;
    write_line(kCtxDupeFirst, first_ctx);
    for (const DupeEntryRec& entry : group->entries) {
      CutListPage(run.list_files, list, false, run.settings);
      const DupeItemView& duplicate = SelectDupeEntry(run.dupes, entry, run.where);
      TemplateContext ctx = ListTemplateContext(run, list);
      ctx.dupe_current = &duplicate;
      write_line(kCtxDupeOther, ctx);
    }
  }
  WriteListTemplate(run.list_files, list, Tpl(list, kTplAreaFooter), kCtxReport, kBody,
                    ListTemplateContext(run, list));
}

// Writes the area report, one line per area with files, grouped by division. Each line shows
// its area and division, which stay the run's place.
void WriteAreaReport(ListRec& list, RunContext& run) {
  if (!(list.area_report || list.type == kListReport) || list.html_format) return;
  const auto write_part = [&](const TemplateRec* templ, uint8_t context, int part) {
    WriteListTemplate(run.list_files, list, templ, context, part, ListTemplateContext(run, list));
  };
  if (list.division_stats.empty()) {
    write_part(Tpl(list, kTplReportFooter), kCtxReport, kBody);
    return;
  }
  const TemplateRec* report_header = Tpl(list, kTplReportHeader);
  const TemplateRec* group_header = Tpl(list, kTplGroupHeader);
  bool group_open = false;
  if (HasBody(report_header)) CutListPage(run.list_files, list, false, run.settings);
  Display().WriteMain("Writing areareport: " + list.file_name + "\r\n");
  write_part(report_header, kCtxReport, kBody);
  for (const auto& division : list.division_stats) {
    run.where.division = division->division;
    list.current_division_stats = division.get();
    for (const auto& area : division->area_stats) {
      if (area->files <= 0) continue;
      run.where.area = area->area;
      list.current_area_stats = area.get();
      if (!group_open) {
        if (HasBody(group_header)) CutListPage(run.list_files, list, false, run.settings);
        write_part(group_header, kCtxGroupBody, kBody);
        group_open = true;
      }
      write_part(group_header, kCtxGroupEntry, kEntryLine);
      CutListPage(run.list_files, list, false, run.settings);
    }
    if (group_open) {
      write_part(Tpl(list, kTplGroupFooter), kCtxGroupBody, kBody);
      group_open = false;
    }
  }
  write_part(Tpl(list, kTplReportFooter), kCtxReport, kBody);
}

void WriteListForArea(ListRec& list, RunContext& run, SharedEntryLayouts& shared) {
  if (list.dynamic && list.part_counter >= 0)
    StartListPart(run.list_files, run.config_output.lists, list, run.where);
  if (!list.dynamic) WriteAreaIntoList(list, run, shared);
  if (list.part_counter >= 0 && !list.dynamic) CloseAreaList(run.list_files, list);
}

// Counts the lists that lay out the area's entries through each entry line: a DYNAMIC list
// for the parts it writes, the parts already made standing for themselves.
void CountEntryForms(const RunContext& run, SharedEntryLayouts& shared) {
  for (const auto& list : run.config_output.lists.list_def_list) {
    if (list->type == kListDupe || list->type == kListReport) continue;
    CountSharedEntryForm(shared, Tpl(*list, kTplAreaHeader), ListTemplateContext(run, *list));
  }
}

}  // namespace

void WriteOutputLists(RunContext& run, SharedEntryLayouts& shared) {
  auto& chain = run.config_output.lists.list_def_list;
  CountEntryForms(run, shared);
  for (std::size_t i = 0; i < chain.size(); ++i) {
    ListRec& list = *chain[i];
    WriteListForArea(list, run, shared);
    // A part gives back its descriptor until it is written again: hundreds of parts never
    // hold hundreds of open files.
    if (list.generated_part) ParkListFile(run.list_files, list);
  }
  Display().ShowFreeMemory();
}

uint32_t CountOpenLists(const ListDefState& lists) {
  uint32_t count = 0;
  const int slots = UsedIndexSlots(lists);
  for (int k = 0; k < slots && k < kMaxIndexLists; ++k)
    for (const auto& list : lists.index_slots[static_cast<std::size_t>(k)].lists)
      if (list->open) ++count;
  for (const auto& list : lists.list_def_list)
    if (list->open && !list->dynamic) ++count;
  return count;
}

void CloseOutputLists(uint32_t& closed, uint32_t open_count, RunContext& run) {
  CloseIndexLists(closed, open_count, run);

  auto& chain = run.config_output.lists.list_def_list;
  for (std::size_t i = 0; i < chain.size(); ++i) {
    ListRec& list = *chain[i];
    run.list_part_primary = list.part_number;
    if (list.dynamic || !list.open) continue;

    list.stats.count = 0;
    for (const auto& division : list.division_stats) {
      for (const auto& area : division->area_stats) {
        if (area->files > 0) {
          ++list.stats.count;
          break;
        }
      }
    }
    WriteDupeList(list, run);
    WriteAreaReport(list, run);

    Display().WriteMain("Finalize filelist:  " + list.file_name + "\r\n");
    AppendListFiles(run.list_files, list, list.footer_files);
    WriteClosingLine(run.list_files, list);
    CutListPage(run.list_files, list, true, run.settings);
    const bool in_place = CloseListFile(run.list_files, list);
    if (in_place && !list.packet_destinations.empty() && !run.settings.debug_mode)
      if (run.calls.send_list_packet != nullptr) run.calls.send_list_packet(run.settings, run.packets, list);
    ShowProgress(++closed, open_count);
  }
  ClosePendingAnnounceLists(run.list_files, run.config_output.lists);
}
