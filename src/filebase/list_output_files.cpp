#include "filebase/list_output_files.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "filebase/area_lookups.h"
#include "filebase/area_output_common.h"
#include "filebase/html_head.h"
#include "filebase/run_context.h"
#include "foundation/area_records.h"
#include "foundation/dos_files.h"
#include "foundation/file_base_state.h"
#include "foundation/list_records.h"
#include "foundation/program_hooks.h"
#include "foundation/run_halt.h"
#include "foundation/selection_matching.h"
#include "foundation/settings.h"
#include "foundation/text_search.h"
#include "platform/atomic_replace.h"
#include "platform/dos_errors.h"
#include "platform/commit_queue.h"
#include "platform/dir_cache.h"
#include "platform/host_open_files.h"
#include "platform/host_replace.h"
#include "services/file_operations.h"
#include "template/entry_writer.h"
#include "template/template_context.h"
#include "template/template_expansion.h"
#include "template/template_file.h"

namespace {

ListFileState& StateOf(ListFilesState& files, const ListRec& list) { return files.lists[&list]; }

bool Replacing(const ListFileState& state) {
  return state.replace && (state.replace->IsOpen() || state.replace->IsDeferred());
}

// Replaces every occurrence of the macro (found without regard to case) by the text.
void ReplaceEvery(std::string& text, std::string_view macro, const std::string& by) {
  std::size_t from = 0;
  for (;;) {
    const int at = IndexOfTextNoCase(std::string_view(text).substr(from), macro);
    if (at < 0) return;
    const std::size_t pos = from + static_cast<std::size_t>(at);
    text.replace(pos, macro.size(), by);
    from = pos + by.size();
  }
}

void Fail(ListFilesState& files, ListRec& list, int64_t error) {
  ListFileState& state = StateOf(files, list);
  if (*state.failed) return;
  *state.failed = true;
  const int64_t code = error < 0 ? -error : error;
  LogLine('!', "Error writing " + list.file_name + ", Rc: " + std::to_string(code));
  if (list.output_file.IsOpen()) CloseFileChecked(list.output_file);
  list.output_file.pending.clear();
  list.output_file.held = false;
  if (state.replace) state.replace->Abort();
  OutputWriteFailed() = true;
}

}  // namespace

ListFileState::ListFileState() : failed(std::make_shared<bool>(false)) {}
ListFileState::~ListFileState() = default;

// A copy of a DYNAMIC list's definition for one of its parts: everything the list defines,
// nothing of what a written list keeps (file, pages, statistics).
std::unique_ptr<ListRec> CopyListDefinition(const ListRec& list) {
  auto part = std::make_unique<ListRec>();
  part->file_name = list.file_name;
  part->sub_index_name = list.sub_index_name;
  part->sub_index_title = list.sub_index_title;
  part->part_number = list.part_number;
  part->part_counter = list.part_counter;
  part->templates = list.templates;
  part->type = list.type;
  part->title = list.title;
  part->html_format = list.html_format;
  part->header_files = list.header_files;
  part->footer_files = list.footer_files;
  part->packet_destinations = list.packet_destinations;
  part->archiver_name = list.archiver_name;
  part->archive_name = list.archive_name;
  part->archive_targets = list.archive_targets;
  part->delete_old_archive = list.delete_old_archive;
  part->delete_after_archiving = list.delete_after_archiving;
  part->days = list.days;
  part->area_report = list.area_report;
  part->run_flag = list.run_flag;
  part->division = list.division;
  part->hide_type_cd = list.hide_type_cd;
  return part;
}

namespace {

// The FILTER of a part: the DYNAMIC list's items with {GTag} and {ATag} given their values for
// the division (no area).
SelectionList PartFilter(const SelectionList& filter, const DivisionRec* division) {
  SelectionList out;
  out.reserve(filter.size());
  for (const SelectionItemRec& item : filter) {
    SelectionItemRec copy = item;
    copy.value = ExpandTagMacros(item.value, nullptr, division);
    out.push_back(std::move(copy));
  }
  return out;
}

// Names and titles a part of a DYNAMIC list for the division at work.
void NamePart(ListRec& part, const ListRec& list, const AreaContext& where) {
  part.file_name =
      ExpandPartFileName(where, list.part_counter + 1, list.file_name, part.part_number, 0);
  part.title = ExpandPartFileName(where, list.part_counter + 1, list.title, part.part_number, 0);
  part.filter = PartFilter(list.filter, where.division);
}

}  // namespace

void StartDivisionParts(ListFilesState& files, ListDefState& lists, const AreaContext& where) {
  std::vector<ListRec*> dynamic;
  for (const auto& list : lists.list_def_list)
    if (list->dynamic && list->part_counter < 0) dynamic.push_back(list.get());
  for (ListRec* list : dynamic) StartListPart(files, lists, *list, where);
}

// --- Creating -------------------------------------------------------------------------------

void CreateListFile(ListFilesState& files, ListRec& list, bool erase_only,
                    const RunContext& run, bool finished_at_end) {
  if (list.open) return;
  // The lists handed to the commit queue are put in place when the configuration goes, also
  // in the exit step of a run that ended while it worked (their failures logged after the
  // error it ended with). The completions share nothing of the run but each list's failure.
  AddConfigurationDisposer(CompleteAllCommits);
  ListFileState& state = StateOf(files, list);
  if (erase_only) {
    state.erase_pending = true;
    return;
  }
  LogLine('%', "Creating filelist " + list.file_name);
  *state.failed = false;
  state.erase_pending = false;
  // (What a killed run left beside this list goes before its new temporary file is made.)
  if (!state.replace) state.replace = std::make_unique<AtomicReplace>();
  // (A page sent as packets is read back as it is written: it is made at once.)
  const bool deferred = finished_at_end && list.packet_destinations.empty();
  AtomicReplace& replace = *state.replace;
  auto make = [&] {
    return deferred ? replace.OpenDeferred(list.file_name, files.made)
                    : replace.Open(list.file_name, files.made);
  };
  int rc = make();
  if (rc < 0) {
    // The list's folder is made (or found missing for good) only when the list cannot be
    // made: a folder that is there, as it is for every list after the first in it, is not
    // looked at again. Without its folder the run stops as before; with it the list is made
    // again and its error, if any, is the one reported.
    CreatePath(list.file_name, true);
    rc = make();
  }
  if (rc >= 0 && !replace.IsDeferred()) rc = replace.TakeHandle();
  if (rc < 0) {
    replace.Abort();
    RaiseRuntimeError(static_cast<ExitCode>(-rc));
  }
  list.output_file = DosFile{};
  list.output_file.name = list.file_name;
  BufferFileWrites(list.output_file);
  if (replace.IsDeferred())
    list.output_file.held = true;  // its writes wait in memory until it is made
  else
    list.output_file.fd = rc;
  list.open = true;
  list.pages.clear();
  list.largest_page = 0;

  // The title is written for this list, with its HTMLFORMAT.
  if (list.html_format && ListWritable(files, list))
    CheckListWrite(files, list, WriteHtmlHead(list.output_file));
  AppendListFiles(files, list, list.header_files);
  WriteListTemplate(files, list, list.templates[kTplListTitle].get(), kCtxListTitle, 0,
                    ListTemplateContext(run, list));
}

// --- Names ----------------------------------------------------------------------------------

std::string TakeTagParts(std::string_view tag, int count) {
  std::size_t place = std::string_view::npos;
  for (int i = 0; i < count; ++i) {
    const std::size_t from = place == std::string_view::npos ? 0 : place + 1;
    const std::size_t dot = tag.find('.', from);
    if (dot != std::string_view::npos) place = dot;
  }
  return place == std::string_view::npos ? std::string() : std::string(tag.substr(0, place));
}

std::string ExpandPartFileName(const AreaContext& where, int32_t number, std::string_view templ,
                               int32_t fallback, int depth) {
  std::string text(templ);
  const int at = IndexOfTextNoCase(text, "{ATag}");
  if (at >= 0) {
    text.erase(static_cast<std::size_t>(at), 6);
    if (where.area != nullptr) text.insert(static_cast<std::size_t>(at), where.area->tag);
  }
  ReplaceEvery(text, "{Num}", std::to_string(number > 0 ? number : fallback));
  std::string tag;
  if (where.division != nullptr) {
    tag = where.division->tag;
    if (depth != 0) tag = TakeTagParts(tag + ".", depth);
  }
  ReplaceEvery(text, "{GTag}", tag);
  return text;
}

// --- Parts ----------------------------------------------------------------------------------

ListRec* StartListPart(ListFilesState& files, ListDefState& lists, ListRec& list,
                       const AreaContext& where) {
  if (list.part_counter >= 0) {
    list.file_name = ExpandPartFileName(where, list.part_counter + 1, list.sub_index_name,
                                        list.part_number, 0);
    list.title = ExpandPartFileName(where, list.part_counter + 1, list.sub_index_title,
                                    list.part_number, 0);
    list.open = false;
    list.dynamic = false;
    return &list;
  }
  if (!list.dynamic) return &list;  // only DYNAMIC lists have parts

  auto& parts = files.parts[&list];
  const int32_t number = list.part_number + 1;
  auto found = parts.find(number);
  if (found != parts.end()) {
    // A part whose file was never made serves this division instead: its selection, name
    // and title follow the division, so nothing lands in a file named for another one.
    NamePart(*found->second, list, where);
    return found->second;
  }

  std::unique_ptr<ListRec> part = CopyListDefinition(list);
  part->part_number = number;
  part->dynamic = false;
  part->generated_part = true;
  NamePart(*part, list, where);
  ListRec* made = part.get();
  StateOf(files, *made).source = &list;
  parts[number] = made;

  // Behind the records that directly follow the DYNAMIC list without being DYNAMIC
  // themselves, so that the parts of one list stay together behind it.
  auto& chain = lists.list_def_list;
  std::size_t at = 0;
  while (at < chain.size() && chain[at].get() != &list) ++at;
  if (at < chain.size()) ++at;
  while (at < chain.size() && !chain[at]->dynamic) ++at;
  chain.insert(chain.begin() + static_cast<std::ptrdiff_t>(at), std::move(part));
  return made;
}

void NextListPartNumber(const ListFilesState& files, ListRec& list) {
  if (list.part_counter >= 0) {
    ++list.part_counter;
  } else if (ListRec* source = PartSourceList(files, list)) {
    ++source->part_number;
  }
}

void CloseListPart(ListRec& list) {
  list.file_name.clear();
  list.title.clear();
  std::vector<std::shared_ptr<DivisionStatsRec>>().swap(list.division_stats);
  list.current_division_stats = nullptr;
  list.current_area_stats = nullptr;
  list.dynamic = true;
}

ListRec* PartSourceList(const ListFilesState& files, const ListRec& list) {
  auto found = files.lists.find(&list);
  return found == files.lists.end() ? nullptr : found->second.source;
}

// --- Pages ----------------------------------------------------------------------------------

void CutListPage(ListFilesState& files, ListRec& list, bool force, const Settings& settings) {
  if (list.html_format || list.packet_destinations.empty()) return;
  if (!ListWritable(files, list)) return;
  const uint64_t size = GetOpenFileSize(list.output_file);
  const uint64_t end =
      list.pages.empty() ? 0 : uint64_t{list.pages.back().start} + list.pages.back().length;
  const uint64_t pending = size >= end ? size - end : 0;
  if (!force && pending < static_cast<uint64_t>(settings.max_msg_size)) return;
  // A page goes out only when its bytes are in the file: the gathered ones are handed over now.
  if (const int rc = FlushFileBuffer(list.output_file); rc < 0) {
    Fail(files, list, rc);
    return;
  }
  ListPageRec page;
  page.number = end == 0 || list.pages.empty() ? 1 : static_cast<uint16_t>(list.pages.back().number + 1);
  page.start = static_cast<uint32_t>(end);
  page.length = static_cast<uint32_t>(pending);
  list.pages.push_back(page);
  if (page.length > list.largest_page) list.largest_page = page.length;
}

// --- Writing --------------------------------------------------------------------------------

bool ListWritable(ListFilesState& files, ListRec& list) {
  if (!list.open) return false;
  ListFileState& state = StateOf(files, list);
  if (*state.failed || !Replacing(state)) return false;
  if (list.output_file.IsOpen() || list.output_file.held) return true;
  int rc = state.replace->ReopenHandle();
  if (rc >= 0) {
    list.output_file.fd = rc;
    rc = SeekFileFrom(list.output_file, 0, kSeekBackFromEnd);
  }
  if (rc < 0) {
    Fail(files, list, rc);
    return false;
  }
  // A list sent as packets next must be in place first: its pages are read back from it.
  if (!list.packet_destinations.empty()) CompleteAllCommits();
  return !*state.failed;
}

bool CheckListWrite(ListFilesState& files, ListRec& list, int64_t result) {
  if (result >= 0) return true;
  Fail(files, list, result);
  return false;
}

bool WriteListTemplate(ListFilesState& files, ListRec& list, const TemplateRec* templ,
                       uint8_t context, int part, const TemplateContext& ctx) {
  if (!TemplateHasPart(templ, part)) return true;
  if (!ListWritable(files, list)) return false;
  return CheckListWrite(files, list,
                        WriteTemplatePart(list.output_file, templ, context, part, ctx));
}

bool WriteListLine(ListFilesState& files, ListRec& list, std::string_view text) {
  if (!ListWritable(files, list)) return false;
  const int rc = WriteFileLine(list.output_file, text);
  const int wanted = static_cast<int>(std::min<std::size_t>(text.size(), 253) + 2);
  return CheckListWrite(files, list, rc < 0 ? rc : rc == wanted ? 0 : -kDosDiskFull);
}

bool AppendListFiles(ListFilesState& files, ListRec& list, const StringList& names) {
  for (const StringItemRec& item : names) {
    if (item.text.empty()) continue;
    if (!ListWritable(files, list)) return false;
    if (!CheckListWrite(files, list, AppendFileContents(list.output_file, item.text))) return false;
  }
  return true;
}

bool ListWriteFailed(const ListFilesState& files, const ListRec& list) {
  auto found = files.lists.find(&list);
  return found != files.lists.end() && *found->second.failed;
}

bool CloseListFile(ListFilesState& files, ListRec& list) {
  if (!ListWritable(files, list)) return false;
  ListFileState& state = StateOf(files, list);
  int rc = CloseFileChecked(list.output_file);
  // The list goes into place once its bytes are on the disk, in the order the run finished its
  // files; the run goes on meanwhile. A list that cannot be put in place is logged as a failed
  // write when the queue learns of it: the old list stays. The queue may learn of it after the
  // run, in the exit step: what it sets it shares, and nothing else of the run.
  if (rc >= 0)
    rc = state.replace->CommitInOrder(
        [failed = state.failed, name = list.file_name](int result, bool) {
          if (result == 0) return;
          LogLine('!', "Error writing " + name + ", Rc: " + std::to_string(-result));
          OutputWriteFailed() = true;
          *failed = true;
        });
  if (rc < 0) {
    Fail(files, list, rc);
    return false;
  }
  return true;
}

void CloseListFilesTogether(ListFilesState& files, const std::vector<ListRec*>& lists) {
  // Each file closed as it is (a parked one is not opened again), its bytes not yet flushed.
  std::vector<ListRec*> closed;
  closed.reserve(lists.size());
  DeferredGroup made;
  for (ListRec* list : lists) {
    if (!list->open) continue;
    ListFileState& state = StateOf(files, *list);
    if (*state.failed || !Replacing(state)) continue;
    DosFile& file = list->output_file;
    int rc = 0;
    if (file.held) {
      // A held list takes what waited in memory now, at its end (in a file made only now
      // when its making was deferred).
      rc = state.replace->IsDeferred() ? state.replace->MakeDeferred(made)
                                       : state.replace->ReopenHandle(true);
      if (rc >= 0) {
        file.fd = rc;
        file.held = false;
      }
    }
    if (rc >= 0) rc = file.IsOpen() ? CloseFileChecked(file) : 0;
    if (rc >= 0) rc = state.replace->CloseUnflushed();
    if (rc < 0) {
      Fail(files, *list, rc);
      continue;
    }
    closed.push_back(list);
  }
  // One flush per directory that holds them (they rarely lie in more than one), then the
  // renames: none before the flush of its file succeeded. The directory is looked at once for
  // its group of renames.
  struct Group {
    int flushed = 0;
    DirChange dir;
  };
  std::unordered_map<std::string, Group> groups;
  for (ListRec* list : closed) {
    AtomicReplace& replace = *StateOf(files, *list).replace;
    const std::string dir = replace.TempDir();
    auto found = groups.find(dir);
    if (found == groups.end())
      found = groups.emplace(dir, Group{FlushFileSystemOf(replace.TempPath()), BeginDirGroup(dir)}).first;
    int rc = found->second.flushed;
    if (rc >= 0) rc = replace.CommitInGroup(found->second.dir);
    if (rc < 0) Fail(files, *list, rc);
  }
  for (const auto& [dir, group] : groups) EndDirGroup(group.dir);
}

void ParkListFile(ListFilesState& files, ListRec& list) {
  if (!list.output_file.IsOpen()) return;
  const int rc = CloseFileChecked(list.output_file);
  if (rc < 0) Fail(files, list, rc);
}

void HoldListFile(ListFilesState& files, ListRec& list) {
  if (!list.packet_destinations.empty() || !list.output_file.gather_writes) {
    ParkListFile(files, list);
    return;
  }
  if (!list.output_file.IsOpen()) return;
  const int rc = HoldFileWrites(list.output_file);
  if (rc < 0) Fail(files, list, rc);
}

void ClosePendingAnnounceLists(ListFilesState& files, const ListDefState& lists) {
  for (const auto& list : lists.list_def_list) {
    if (list->type != kListAnnounce || list->open) continue;
    auto found = files.lists.find(list.get());
    if (found == files.lists.end() || !found->second.erase_pending) continue;
    found->second.erase_pending = false;
    DeleteFileForce(list->file_name);
  }
}

void ReleaseListFiles(ListFilesState& files) {
  // The lists handed to the commit queue are put in place before their records go.
  CompleteAllCommits();
  for (auto& [list, file] : files.lists)
    if (file.replace) file.replace->Abort();
  files = ListFilesState{};
}
