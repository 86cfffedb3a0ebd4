#include "filebase/process_file_base.h"

#include <algorithm>
#include <optional>

#include "config/config_output.h"
#include "console/run_display.h"
#include "console/status_windows.h"
#include "filebase/area_html.h"
#include "filebase/area_list_reader.h"
#include "filebase/area_list_state.h"
#include "filebase/area_lookups.h"
#include "filebase/dupe_check.h"
#include "filebase/empty_area_rule.h"
#include "filebase/files_bbs_rewrite.h"
#include "filebase/ftp_index.h"
#include "filebase/index_lists.h"
#include "filebase/list_output_files.h"
#include "filebase/no_process_rule.h"
#include "filebase/ok_file_output.h"
#include "filebase/output_list_writer.h"
#include "filebase/run_end.h"
#include "filebase/run_context.h"
#include "foundation/area_records.h"
#include "foundation/dates.h"
#include "foundation/desc_store.h"
#include "foundation/dos_files.h"
#include "foundation/file_base_state.h"
#include "foundation/list_records.h"
#include "foundation/program_hooks.h"
#include "foundation/run_halt.h"
#include "foundation/run_state.h"
#include "foundation/selection_matching.h"
#include "foundation/settings.h"
#include "foundation/short_text.h"
#include "interchange/ktx_control.h"
#include "interchange/packet_writer.h"
#include "services/semaphores.h"
#include "template/entry_writer.h"

namespace {

constexpr std::size_t kScreenLineCut = 62;
constexpr std::size_t kScreenLineWidth = 72;
constexpr std::size_t kDivisionHeadingWidth = 62;

void ShowAndLog(char log_class, const std::string& text) {
  LogLine(log_class, text);
  Display().WriteMain(text + "\r\n");
}

// Set-up 1: start stamp, counters, description buffers and the packets' kludge lines. Listings
// read before the walk (the configuration's, a control file's) stay: each is checked against its
// directory where it is used, so one another process changed meanwhile is read anew there.
void StartRun(RunContext& ctx) {
  FileBaseRunState& run = ctx.state;
  run.run_start_stamp = GetPackedNow();
  run.dupes_found = 0;
  run.dupe_bytes = 0;
  run.files_written = 0;
  run.kbytes_written = 0;
  run.desc_block.assign(kDescBlockSize, 0);
  run.desc_work.assign(kDescWorkSize, 0);
  BuildPidAndTearLine(ctx.packets);
  Display().ShowFreeMemory();
}

// The run's place (the one the area file's reader left current), its day and its announce
// index.
void PlaceRun(RunContext& ctx, const AreaFileState& areas) {
  ctx.where = {areas.current_area, areas.current_division};
  ctx.today_weekday = TodayWeekday();
  ctx.announce_index_path = ctx.settings.announce_index_path;
}

// Set-up 5: the file of every list of the chain, except DYNAMIC lists (their parts come with
// the walk) and ORPHAN lists (made at their first orphan). An ANNOUNCE list only loses its old
// file, and without an announce index the announce check is off.
void CreateListFiles(RunContext& ctx) {
  auto& chain = ctx.config_output.lists.list_def_list;
  for (std::size_t i = 0; i < chain.size(); ++i) {
    ListRec* list = chain[i].get();
    if (list->dynamic || list->type == kListOrphan) continue;
    const bool announce = list->type == kListAnnounce;
    if (announce) {
      if (!FileExists(ctx.announce_index_path)) {
        ctx.announce_index_path.clear();
        LogLine('!', "Can't open indexfile, announce disabled.");
      }
    } else {
      Display().WriteMain("Create filelist:  ~" + list->file_name + "~\r\n");
    }
    CreateListFile(ctx.list_files, *list, announce, ctx);
  }
}

void StartDivision(DivisionRec* division, RunContext& ctx) {
  FileBaseRunState& run = ctx.state;
  ctx.where.division = division;
  if (division->depth <= 1) {
    run.top_division = division;
    ListDefState& lists = ctx.config_output.lists;
    const int slots = UsedIndexSlots(lists);
    for (int k = 0; k < slots; ++k) StartIndexBlock(lists, k);
    // The block's group title is pending for every list but the DYNAMIC ones; the list
    // writer shows it once, at the block's first area with files for the list.
    for (const auto& list : lists.list_def_list)
      if (!list->dynamic) list->division = division;
  }
  run.header_pending = division;
  run.division_index_hits = 0;
  run.division_index_marked = 0;
}

bool IsDefaultDivision(const DivisionRec* division, const AreaFileState& areas) {
  return division != nullptr && division == areas.default_division;
}

// Shows the heading of a division when its first area is processed.
void ShowDivisionHeading(DivisionRec* division, RunContext& ctx, const AreaFileState& areas) {
  Display().WriteMain("\r\n");
  if (!IsDefaultDivision(division, areas)) {
    if (division->areas) {
      std::size_t room = kDivisionHeadingWidth > division->tag.size()
                             ? kDivisionHeadingWidth - division->tag.size()
                             : 0;
      Display().WriteMain("FileDivision ~" + division->tag + "~ - " +
                            CutText(division->title, room) + "\r\n");
      LogLine('%', "FileDivision " + division->tag + " - " + division->title);
    }
  } else {
    const bool others = areas.division_list != division || division->next != nullptr;
    if (others && division->areas) ShowAndLog('%', "Areas without FileDivision");
  }
  StartDivisionParts(ctx.list_files, ctx.config_output.lists, ctx.where);
  ctx.state.header_pending = nullptr;
}

// Whether `tag` names a division above the one called `inner`: a dotted prefix of it.
bool IsAncestorTag(std::string_view tag, std::string_view inner) {
  return tag.size() < inner.size() && inner[tag.size()] == '.' &&
         inner.substr(0, tag.size()) == tag;
}

// Marks which index slots this area gives listable entries to.
void IndexBookkeeping(DivisionRec* current, AreaRec* area, RunContext& ctx) {
  FileBaseRunState& run = ctx.state;
  DivisionRec* top = run.top_division ? run.top_division : current;
  ListDefState& lists = ctx.config_output.lists;
  const int slots = UsedIndexSlots(lists);
  for (int k = 0; k < slots; ++k) {
    uint32_t any = 0, listed = 0;
    CountIndexEntries(k, any, listed, ctx);
    const uint32_t bit = 1u << k;
    if (listed > 0) {
      if (uint32_t* level_set = IndexSlotLevelSet(lists, k))
        *level_set |= DepthBits(top->depth, current->depth);
      area->index_bits |= bit;
      // The divisions above the current one in the tree get the levels down to it; an
      // earlier sibling that is no ancestor gets none (it has no page to link to). The marks
      // depend on the division alone: its first area with entries for the slot sets them.
      if (top->depth > 0 && !(run.division_index_marked & bit)) {
        run.division_index_marked |= bit;
        for (DivisionRec* d = top; d != nullptr && d != current; d = d->next)
          if (IsAncestorTag(d->tag, current->tag))
            d->index_level_sets[k] |= DepthBits(top->depth, current->depth - 1);
      }
      current->index_level_sets[k] |= DepthBits(current->depth, current->depth);
    }
    if (any > 0) run.division_index_hits |= bit;
  }
}

// The description store is made at the first area and kept open for the run: each area's reader
// starts it empty (StoreReset), and what a larger area before left behind its end is never read.
// It is removed after the last area (and by the exit step when a run ends early).
void OpenDescStore() {
  DosFile& store = DescStoreFile();
  if (store.IsOpen()) return;
  if (DeleteAndCreateFile(store, kDescStoreName, kModeReadWrite) < 0) {
    Run().error_detail = kDescStoreName;
    HaltRun(ExitCode::kCannotCreate);
  }
}

void EndArea(FileBaseRunState& run, AreaListState& lists) {
  DisposeRunLists(lists);
  Display().ShowFreeMemory();
  run.files_written += run.area_bbs_totals.file_count;
  run.kbytes_written += static_cast<double>(run.area_bbs_totals.bytes) / 1024.0;
}

void ProcessArea(DivisionRec* division, AreaRec* area, RunContext& ctx,
                 const AreaFileState& areas) {
  FileBaseRunState& run = ctx.state;
  ctx.where.area = area;

  run.files_bbs_path = FilesBbsPathOf(*area);
  const std::string full_tag = GetAreaFullTag(area, ctx.where.division);
  const std::string screen_line =
      BuildAreaScreenLine(full_tag, areas.area_name_width, run.files_bbs_path);

  if (IsNoProcessArea(ctx.settings, ctx.where)) {
    LogLine('%', "No process " + run.files_bbs_path);
    LogLine('#', "\xC0\xC4" "Area " + full_tag + ", " + area->description);
  } else {
    if (run.header_pending == division) ShowDivisionHeading(division, ctx, areas);
    RecheckSemaphores(ctx.settings, ctx.idle);

    Display().StartProgress(" RD ", "", StatusWindow::kLeft);
    Display().WriteMain(" ~Processing " + screen_line);
    ++run.areas_processed;
    LogLine('%', "Processing area " + full_tag);
    LogLine('#', "\xC3\xC4" "File " + run.files_bbs_path);
    LogLine('#', "\xC0\xC4" "Desc " + area->description);

    OpenDescStore();
    run.ftp_index_delete = FindFtpIndexForArea(ctx.settings, ctx.where, run.ftp_index_name);
    run.area_bbs_totals = AreaBbsTotalsRec{};
    ctx.file_name_width = kDefaultFileNameWidth;

    run.bbs_open_result = 0;
    run.rewrite_allowed = false;
    run.area_has_entries = false;
    run.long_desc_length = 0;
    ReadAreaList(ctx);
    Display().ShowFreeMemory();

    if (!run.area_has_entries) {
      ApplyEmptyAreaRule(ctx);
    } else {
      if (run.long_desc_length > 0) LongDescriptionPass(ctx);
      FindInterruptedMoves(ctx);
      IndexBookkeeping(division, area, ctx);
      RecheckSemaphoresInArea(ctx.settings, ctx.idle);
      // The entries laid out for the area's outputs, kept while the area is written. The page
      // is counted with the name column it is written with.
      SharedEntryLayouts shared;
      CountAreaHtmlForm(ctx, shared);
      ctx.file_name_width = GetFileNameWidth(ctx.where, ctx.settings.fname_len_list);
      WriteOutputLists(ctx, shared);
      ctx.file_name_width = kDefaultFileNameWidth;
      WriteBbsTotals(ctx);
      WriteOkFileLines(ctx);
      RewriteFilesBbs(ctx);
      WriteFtpIndex(ctx);
      WriteAreaHtml(ctx, shared);
    }

    EndArea(run, ctx.area_lists);

    if (run.bbs_open_result == 0) {
      const uint32_t count = run.area_bbs_totals.file_count;
      // Back to the row's start, then right-aligned: the count overwrites the end of the
      // dots on the area's own row.
      Display().WriteMain("\r\x12~" + std::to_string(count) + "~ \r\n");
      if (count == 0) LogLine('*', "Empty area (" + full_tag + ")");
    }
  }

  ++run.areas_done;
  Display().UpdateProgress(run.areas_done, areas.area_count, StatusWindow::kRight);
}

// After the last area of a division; the next division becomes the current one, so that the
// index-list step sees where the block ends.
void EndDivision(DivisionRec* division, RunContext& ctx, const AreaFileState& areas) {
  FileBaseRunState& run = ctx.state;
  ListDefState& lists = ctx.config_output.lists;
  const int slots = UsedIndexSlots(lists);
  for (int k = 0; k < slots; ++k) {
    if (!(run.division_index_hits & (1u << k)) && division->areas) division->counter |= 1u << k;
  }
  DivisionRec* next = division->next;
  ctx.where.division = next;
  if (next && !IsDefaultDivision(next, areas) && next->depth <= division->depth)
    LogLine('%', "FileDivisionEnd");
  if ((next == nullptr || next->depth <= 1) && slots > 0) {
    Display().StartProgress(HighlightedLabel("IDX "), "", StatusWindow::kLeft);
    for (int k = 0; k < slots; ++k) {
      LogLine('%', "Processing indexlist " + IndexSlotListName(lists, k));
      Display().UpdateProgress(static_cast<uint32_t>(k + 1), static_cast<uint32_t>(slots),
                                     StatusWindow::kLeft);
      WriteIndexLevel(k, run.top_division, ctx);
    }
  }
}

// The area processed after `area` of `division`: the next of the division, else the first of a
// later division; nullptr after the last.
const AreaRec* NextAreaOf(const DivisionRec* division, const AreaRec* area) {
  if (area->next != nullptr) return area->next;
  for (const DivisionRec* d = division->next; d != nullptr; d = d->next)
    if (d->areas != nullptr) return d->areas;
  return nullptr;
}

}  // namespace

void SetUpDupeCheck(const Settings& cfg, const ListDefState& lists, DupeCheckState& dupes) {
  if (cfg.dupe_check_mode > 0) AllocateDupeBuffer(dupes, cfg.dupe_check_mode);
  if (cfg.dupe_check_requested && cfg.dupe_check_mode == 1)
    ShowAndLog('!', "Can't create TABULON.DUP, dupecheck disabled.");
  if (cfg.dupe_check_requested && (cfg.dupe_check_mode == 2 || cfg.dupe_check_mode == 3) &&
      !HasDupeList(lists)) {
    ShowAndLog('!', "No Dupelist defined, dupecheck disabled.");
    SwitchOffDupeCheck(dupes);
  }
}

void RemoveDescStore() {
  DosFile& store = DescStoreFile();
  if (!store.IsOpen()) return;
  CloseFileChecked(store);
  DeleteFileForce(kDescStoreName);
}

uint32_t DepthBits(int from, int to) {
  uint32_t bits = 0;
  for (int d = std::max(from, 0); d <= to && d < 32; ++d) bits |= 1u << d;
  return bits;
}

std::string FilesBbsPathOf(const AreaRec& area) {
  if (!area.list_file.empty()) return area.list_file;
  return CutText(area.download_dir + "FILES.BBS");
}

std::string BuildAreaScreenLine(std::string_view full_tag, uint16_t name_width,
                                std::string_view files_bbs_path) {
  std::string tag(full_tag);
  if (tag.size() < name_width) tag.append(name_width - tag.size(), ' ');
  std::string_view dir = files_bbs_path;
  std::size_t cut = dir.find_last_of("\\/:");
  dir = cut == std::string_view::npos ? std::string_view() : dir.substr(0, cut + 1);
  std::string line = "~[~" + tag + "~]~ " + std::string(dir);
  CutTextInPlace(line, kScreenLineCut);
  line += "~ ";
  if (line.size() < kScreenLineWidth) line.append(kScreenLineWidth - line.size(), '.');
  return line;
}

void LinkDefaultDivision(AreaFileState& areas, bool at_front) {
  DivisionRec* def = areas.default_division;
  if (def == nullptr) return;
  def->depth = 0;
  def->counter = 0;
  def->index_level_sets.fill(0);
  // Linked once only: a second link would close the list into a ring.
  for (DivisionRec* d = areas.division_list; d; d = d->next)
    if (d == def) return;
  def->next = nullptr;
  if (areas.division_list == nullptr) {
    areas.division_list = def;
  } else if (at_front) {
    def->next = areas.division_list;
    areas.division_list = def;
  } else {
    DivisionRec* last = areas.division_list;
    while (last->next) last = last->next;
    last->next = def;
  }
}

FileBaseRunState ProcessFileBase(Settings& settings, ConfigOutput& config_output,
                                 AreaFileState& areas, const ProgramCalls& calls,
                                 IdleTime& idle) {
  RunContext ctx(settings, config_output, areas);
  ctx.idle = idle;
  StartRun(ctx);
  SetUpDupeCheck(settings, config_output.lists, ctx.dupes);
  LinkDefaultDivision(areas, settings.main_group_at_front);
  // The control-file pass hands back the place its last command named; the run goes on there.
  std::optional<AreaContext> ktx_place;
  if (settings.ktx_processing) {
    ktx_place = ProcessKtxControlDir(settings, areas.division_list, ctx.idle);
  } else {
    Display().WriteMain("\r\n");
  }
  PlaceRun(ctx, areas);
  if (ktx_place) ctx.where = *ktx_place;
  ctx.calls = calls;
  CreateListFiles(ctx);

  for (DivisionRec* division = areas.division_list; division; division = division->next) {
    StartDivision(division, ctx);
    for (AreaRec* area = division->areas; area; area = area->next) {
      // The next area's download directory is read while this one is worked on.
      if (const AreaRec* next = NextAreaOf(division, area); next && !next->download_dir.empty())
        ReadDirectoryAheadOf(next->download_dir);
      ProcessArea(division, area, ctx, areas);
    }
    EndDivision(division, ctx, areas);
  }
  RemoveDescStore();

  FinishRun(ctx, settings);
  idle = ctx.idle;
  return std::move(ctx.state);
}
