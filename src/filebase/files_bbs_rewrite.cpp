#include "filebase/files_bbs_rewrite.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "console/break_question.h"
#include "console/run_display.h"
#include "filebase/area_list_reader.h"
#include "filebase/area_list_state.h"
#include "filebase/area_lookups.h"
#include "filebase/entry_order.h"
#include "filebase/run_context.h"
#include "foundation/area_records.h"
#include "foundation/dates.h"
#include "foundation/defines.h"
#include "foundation/desc_store.h"
#include "foundation/dos_files.h"
#include "foundation/error_text.h"
#include "foundation/ext_attr.h"
#include "foundation/file_base_state.h"
#include "foundation/file_entry.h"
#include "foundation/program_hooks.h"
#include "foundation/replaced_file.h"
#include "foundation/run_halt.h"
#include "foundation/run_state.h"
#include "foundation/selection_matching.h"
#include "foundation/settings.h"
#include "foundation/text_search.h"
#include "platform/dos_errors.h"
#include "platform/commit_queue.h"
#include "platform/dos_path.h"
#include "platform/host_replace.h"
#include "services/file_operations.h"
#include "services/semaphores.h"
#include "template/entry_writer.h"
#include "template/files_bbs_line.h"
#include "template/template_context.h"
#include "template/template_expansion.h"
#include "template/template_file.h"
#include "template/template_lookups.h"

namespace {

// NOWRITEFILEBBS selects the area, or it is a CD area and WRITEBBSTYPECD is set.
bool FilesBbsNotWritten(const RunContext& run) {
  return MatchSelectionList(run.settings.no_write_files_bbs_list, run.where.area,
                            run.where.division) == 0 ||
         (IsCdArea(run.where.area) && run.settings.write_bbs_type_cd);
}

// FILES.BBS order with NOSORT for FILES.BBS, else name order.
std::vector<FileEntryRec*> BbsOrder(const RunContext& run) {
  return EntriesInOutputOrder(run.area_lists, run.settings.no_sort_bbs_list, run.where.area,
                              run.where.division);
}

// The files of one list line that do not own it (a wildcard line resolves to several files
// that share its text; all but its first take it over only when the one before leaves), in
// file order. Only these are ever looked for: a list without wildcard lines makes no table.
using LineFiles = std::unordered_map<uint32_t, std::vector<FileEntryRec*>>;
LineFiles FilesByLine(const AreaListState& list) {
  LineFiles lines;
  for (auto& entry : list.entries)
    if (!entry->is_comment && !entry->owns_line) lines[entry->store_offset].push_back(entry.get());
  return lines;
}

// The next file of the owner's line that does not own a line itself.
FileEntryRec* NextFileOfLine(const LineFiles& lines, const FileEntryRec& owner) {
  auto it = lines.find(owner.store_offset);
  if (it == lines.end()) return nullptr;
  for (FileEntryRec* file : it->second)
    if (file != &owner && !file->owns_line && file->list_name == owner.list_name) return file;
  return nullptr;
}

std::string DateWithDots(uint32_t stamp) {
  const unsigned day = (stamp >> 16) & 31, month = (stamp >> 21) & 15, year = 1980 + (stamp >> 25);
  char text[16];
  std::snprintf(text, sizeof text, "%02u.%02u.%04u", day, month, year);
  return text;
}

std::string FirstDescriptionLine(const FileEntryRec& entry, std::string text,
    const TemplateContext& bbs) {
  TemplateContext ctx = bbs;
  ctx.entry = &entry;
  BbsLineTexts texts;
  const std::size_t start = ParseFilesBbsLine(text, true, ctx, texts);
  if (start >= text.size()) return {};
  const std::size_t end = text.find_first_of("\r\n", start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The open FILES.B$$ of the rewrite: the replacement of FILES.BBS, written under that name
// beside it. Its lines are gathered and written in large blocks, not one write per entry. Any
// failed write ends the run: the old FILES.BBS stays.
struct TempList {
  explicit TempList(const AreaListState& area_lists) : lists(area_lists) {}

  const AreaListState& lists;  // the area's, whose entries the list is written from
  ReplacedFile replaced;
  DosFile& file = replaced.file;  // gathers its writes once created
  std::string path;
  EntryLayoutBuffers layout;  // one entry after another is laid out in these

  [[noreturn]] void Fail(int rc) {
    replaced.Abort();
    LogLine('!', "Error writing " + path + ", Rc: " + std::to_string(rc < 0 ? -rc : rc));
    Run().error_detail = path;
    HaltRun(ExitCode::kCannotCreate);
  }
  void Check(int rc) {
    if (rc < 0) Fail(rc);
  }
  // Writes the text; the file hands it over in blocks.
  void Put(std::string_view text) { Check(WriteFileText(file, text)); }
};

// Logs a list that changed after it was read (the BBS added an upload): it is not replaced.
void LogListChanged(const std::string& list) {
  LogLine('!', list + " changed while it was rewritten, left as it is for the next run");
}

// A FILES.BBS whose replacement could not be put in place: the run ends with this code at the
// next point that looks (SettleFilesBbsCommits), with the names in the error's detail.
struct FailedReplace {
  ExitCode code = ExitCode::kDone;
  std::string detail;
};
FailedReplace& FailedFilesBbs() {
  static FailedReplace failed;
  return failed;
}

// Hands the finished FILES.B$$ to the commit queue, which puts it in the place of FILES.BBS
// once it is on the disk; a FILES.BBS that is a symbolic link keeps it and the file it names is
// replaced. On failure the old FILES.BBS stays, and so does a FILES.BBS that is no longer the
// file that was read (logged; the next run takes it).
void PutInPlace(TempList& out, const std::string& target) {
  const std::string temp = out.path;
  const int rc = out.replaced.CommitInOrder(
      [temp, target](int result, bool on_disk) {
        if (result == 0) return;
        if (result == kHostFileChanged) {
          LogListChanged(target);
          return;
        }
        FailedReplace& failed = FailedFilesBbs();
        if (failed.code != ExitCode::kDone) return;
        if (!on_disk) {
          LogLine('!', "Error writing " + temp + ", Rc: " + std::to_string(-result));
          failed.code = ExitCode::kCannotCreate;
          failed.detail = temp;
          return;
        }
        failed.code = -result == kDosNotSameDevice ? ExitCode::kCannotCopy : ExitCode::kCannotRename;
        failed.detail = temp + " to " + target;
      },
      &out.lists.list_version);
  if (rc < 0) out.Fail(rc);
}

void WriteDescriptionAttribute(const FileEntryRec& entry, std::string_view written,
    const TemplateContext& bbs) {
  const Settings& cfg = bbs.settings;
  if (!cfg.write_desc_to_ea || written.empty() || entry.size <= 0) return;
  // The file's name is resolved once for both calls.
  const ResolvedPath path =
      ResolveDosPath(std::string(entry.directory) + std::string(entry.file_name));
  if (!cfg.write_desc_to_ea_always && HasExtAttributes(path)) return;
  std::string joined(written);
  JoinDescriptionLines(joined, std::numeric_limits<std::size_t>::max(), cfg);
  TemplateContext ctx = bbs;
  ctx.entry = &entry;
  BbsLineTexts texts;
  std::string parsed = joined;
  const std::size_t start = ParseFilesBbsLine(parsed, false, ctx, texts);
  std::string text = start < parsed.size() ? parsed.substr(start) : std::string();
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  const int rc = WriteCommentsEA(path, text);
  if (rc != 0)
    LogLine('!', "Error writing EAs to " + std::string(entry.file_name) + ", Rc: " +
                     std::to_string(rc));
}

// The entry laid out for a FILES.BBS, in the buffers of `out`: the text to write (empty when
// the entry is not written), which stays in them until the next entry is laid out. No run may
// cut what an earlier one wrote: an entry read over kMaxEntryText bytes, and one that the
// layout (re-indent, re-flow) would make longer than that, is written as it was read. Of a text
// kept whole the layout sees only its entry line, which decides whether the entry is written at
// all.
std::string_view LayOutBbsEntry(TempList& out, const FileEntryRec& entry, std::string_view text,
    const TemplateContext& bbs) {
  TemplateContext ctx = bbs;
  ctx.entry = &entry;
  const bool over = text.size() > kMaxEntryText;
  const std::string_view laid = over ? text.substr(0, text.find_first_of("\r\n")) : text;
  EntryLayoutBuffers& buffers = out.layout;
  LayOutFileEntry(laid, out.lists.area_template, BbsMinIndent(out.lists), out.lists.desc_column,
                  true, ctx, buffers);
  std::string& result = buffers.line;
  if (result.empty() || (!over && result.size() <= kMaxEntryText)) return result;
  result.assign(text);
  if (!text.empty() && text.back() != '\n' && text.back() != '\r') result += "\r\n";
  return result;
}

void WriteEntryLine(TempList& out, const FileEntryRec& entry, std::string_view text,
    const TemplateContext& bbs) {
  const std::string_view laid = LayOutBbsEntry(out, entry, text, bbs);
  out.Put(laid);
  WriteDescriptionAttribute(entry, laid, bbs);
}

void TraceLeavingFile(const FileEntryRec& entry, const std::string& text,
    const TemplateContext& bbs) {
  const AreaRec* area = bbs.where.area;
  LogLine('#', "\xC3\xC4" "Desc " + FirstDescriptionLine(entry, text, bbs));
  LogLine('#', "\xC3\xC4" "Area " + GetAreaFullTag(area, bbs.where.division) + ", " +
                   area->description);
  LogLine('#', "\xC0\xC4" "From " + area->download_dir);
}


const char* MoveFailureText(int result) {
  switch (result) {
    case kCopySourceNotOpened: return "Can't open source";
    case kCopyTargetNotCreated: return "Can't create destination";
    case kCopySameFile: return "Source and destination are the same file";
    case kCopyTargetExists: return "Destination exists";
    default: return nullptr;
  }
}

// Opens the target's list for appending; a list whose last byte is no line break gets CR LF
// first, so the new entry does not join its last line.
// The list a moved file's entry goes to. It is opened before the file moves, so a file never
// arrives without its description, and it changes only by one write of the whole entry: a new
// list appears whole under its name, an existing one gets the entry (after a line break when
// its last line has none) in one append. A run killed at any point leaves it old or new.
struct TargetList {
  DosFile file;        // an existing list, open for appending
  ReplacedFile fresh;  // a new list, written beside its name
  bool needs_break = false;
};

int OpenTargetList(TargetList& list, const std::string& path) {
  if (!FileExists(path)) {
    // (DirectoryExists takes a file too: here only a directory can answer.)
    if (DirectoryExists(path)) return -kDosAccessDenied;
    return list.fresh.Open(path);
  }
  int rc = OpenOrCreateForAppend(list.file, path, kModeReadWrite);
  if (rc < 0) return rc;
  const auto size = GetOpenFileSize(list.file);
  if (size <= 0) return 0;
  char last = 0;
  uint64_t at = 0;
  rc = ReadFileBlockAt(list.file, &last, at, size - 1, 1);
  if (rc < 0) return rc;
  list.needs_break = last != '\r' && last != '\n';
  return 0;
}

// Adds the laid-out entry to the list and closes it. 0 or minus a DOS error code.
int AppendToTargetList(TargetList& list, std::string_view entry) {
  std::string bytes = list.needs_break ? "\r\n" : "";
  bytes.append(entry);
  const auto size = static_cast<uint16_t>(std::min<std::size_t>(bytes.size(), 0xFFFF));
  if (bytes.size() > size) return -kDosUnknownError;
  DosFile& file = list.fresh.IsOpen() ? list.fresh.file : list.file;
  if (!list.fresh.IsOpen()) SeekFileFrom(file, 0, kSeekBackFromEnd);
  const int written = size == 0 ? 0 : WriteFileBlock(file, bytes.data(), size);
  const int result = written < 0 ? written : written != size ? -kDosDiskFull : 0;
  if (list.fresh.IsOpen()) {
    if (result < 0) {
      list.fresh.Abort();
      return result;
    }
    return list.fresh.Commit();
  }
  const int closed = CloseFileChecked(list.file);
  return result < 0 ? result : closed;
}

// An old file moved to the item's target (with the download directory's sub-path). The target
// list is opened before the file moves, so a file never arrives without its description; a
// move never replaces or destroys a file. True when the line leaves this FILES.BBS.
bool MoveLeavingFile(TempList& out, FileEntryRec& entry, const SelectionItemRec& item,
                     const std::string& text, const std::string& source, uint32_t size,
                     const std::string& sizes, const TemplateContext& bbs,
                     RewriteRunTotals& totals) {
  const Settings& cfg = bbs.settings;
  const std::string name = entry.file_name;
  const AreaRec* area = bbs.where.area;
  const std::string target_dir = item.parameter + MoveSubPath(area->download_dir);
  const bool add_move_path = (item.flags & kAddMovePath) != 0;
  auto keep_line = [&](const std::string& reason) {
    LogLine('!', "Error while moving " + name);
    if (!reason.empty()) LogLine('=', reason);
    WriteEntryLine(out, entry, text, bbs);
    return false;
  };
  if (CreatePath(target_dir, false) != 0) return keep_line("Can't create path " + target_dir);

  TargetList target_list;
  const std::string target_list_name =
      target_dir + (cfg.debug_mode ? "FILES.B$$" : "FILES.BBS");
  if (!add_move_path && OpenTargetList(target_list, target_list_name) < 0) {
    LogLine('!', "Error: can't write filedescription to " + target_dir);
    return keep_line("");
  }
  const int moved = CopyOrMoveFile(source, target_dir + name, true, !cfg.debug_mode, false);
  if (moved != kCopyDone) {
    const char* reason = MoveFailureText(moved);
    return keep_line(reason != nullptr ? std::string(reason)
                                       : "Not enough space on " + target_dir);
  }
  if (!cfg.debug_mode) {
    ++totals.files_moved;
    totals.bytes_moved += size;
  }
  LogLine('&', "Moving " + name + sizes);

  // The line with the target directory in front of the name: it stays listed here.
  const std::string with_target =
      MovePathInList(cfg.program_place, target_dir) + LineWithoutPath(text);
  if (add_move_path) {
    LogLine('&', "Path (" + target_dir + ") inserted");
    WriteEntryLine(out, entry, with_target, bbs);
    TraceLeavingFile(entry, text, bbs);
    return false;
  }
  if (AppendToTargetList(target_list, LayOutBbsEntry(out, entry, LineWithoutPath(text), bbs)) < 0) {
    LogLine('!', "Error: can't write filedescription to " + target_dir);
    WriteEntryLine(out, entry, with_target, bbs);
    TraceLeavingFile(entry, text, bbs);
    return false;
  }
  TraceLeavingFile(entry, text, bbs);
  return true;
}

// True when the list holds an entry line for the name (its first word, without regard to case).
bool ListHoldsEntry(const std::string& list_path, const std::string& name) {
  DosFile list;
  if (OpenExistingFile(list, list_path, kModeRead) < 0) return false;
  std::string text;
  std::vector<char> block(0x8000);
  for (;;) {
    const int got = ReadFileBlock(list, block.data(), static_cast<uint16_t>(block.size()));
    if (got <= 0) break;
    text.append(block.data(), static_cast<std::size_t>(got));
  }
  CloseFileChecked(list);
  const std::string upper_name = UpperCaseStr(name);
  for (std::size_t line = 0; line < text.size();) {
    const std::size_t end = text.find_first_of("\r\n", line);
    const std::size_t stop = end == std::string::npos ? text.size() : end;
    if (stop - line > upper_name.size() &&
        UpperCaseStr(text.substr(line, upper_name.size())) == upper_name &&
        (text[line + upper_name.size()] == ' ' || text[line + upper_name.size()] == '\t'))
      return true;
    if (stop - line == upper_name.size() && UpperCaseStr(text.substr(line, stop - line)) == upper_name)
      return true;
    line = stop + 1;
  }
  return false;
}

// The MOVEOLDFILE item with a target that decides for the entry in the current area, and that
// target directory; nullptr when there is none.
const SelectionItemRec* MoveTargetOf(const FileEntryRec& entry, std::string& target_dir,
                                     const Settings& settings, const AreaContext& where) {
  const AreaRec* area = where.area;
  if (area == nullptr || (area->type & kAreaTypeCd) != 0) return nullptr;
  const SelectionItemRec* item = DecidingSelectionItem(
      settings.move_old_file_list, area, where.division, std::string(entry.file_name));
  if (item == nullptr || item->parameter.empty()) return nullptr;
  target_dir = item->parameter + MoveSubPath(area->download_dir);
  return item;
}

// Finishes a move a stopped run made: the line goes to the target's list (unless that list
// holds an entry of the name already) or, for ADDMOVEPATH, takes the target path. False (and
// logged) when the target's list cannot take it: the line then stays here.
bool FinishInterruptedMove(TempList& out, FileEntryRec& entry, const std::string& text,
    const TemplateContext& bbs) {
  std::string target_dir;
  const SelectionItemRec* item = MoveTargetOf(entry, target_dir, bbs.settings, bbs.where);
  if (item == nullptr) return false;
  if ((item->flags & kAddMovePath) != 0) {
    LogLine('&', "Path (" + target_dir + ") inserted");
    WriteEntryLine(out, entry,
                   MovePathInList(bbs.settings.program_place, target_dir) + LineWithoutPath(text),
                   bbs);
    return true;
  }
  const std::string name = entry.file_name;
  const std::string target_list_name = target_dir + "FILES.BBS";
  if (!ListHoldsEntry(target_list_name, name)) {
    TargetList target_list;
    const std::string_view laid_out = LayOutBbsEntry(out, entry, LineWithoutPath(text), bbs);
    if (OpenTargetList(target_list, target_list_name) < 0 ||
        AppendToTargetList(target_list, laid_out) < 0) {
      LogLine('!', "Error: can't write filedescription to " + target_dir);
      return false;
    }
  }
  LogLine('&', "Move of " + name + " to " + target_dir + " finished");
  TraceLeavingFile(entry, text, bbs);
  return true;
}

// An old file that goes: erased or moved. True when its line leaves this FILES.BBS.
bool HandleLeavingFile(TempList& out, FileEntryRec& entry, const SelectionItemRec& item,
                       const std::string& text, const TemplateContext& bbs,
                       RewriteRunTotals& totals) {
  const std::string name = entry.file_name;
  const std::string source = std::string(entry.directory) + name;
  FileSearchRec search;
  const int found = StartFileSearch(search, source,
                                    kAttrReadOnly | kAttrArchive | bbs.settings.creation_date_flag);
  const uint32_t size = search.size;
  EndFileSearch(search);
  if (found != 0) {
    LogLine('*', "Can't find " + source + " to move or erase it, line kept");
    WriteEntryLine(out, entry, text, bbs);
    return false;
  }
  const std::string sizes = "  (" + DateWithDots(entry.stamp) + ", " + std::to_string(size) +
                            " Bytes)";
  if (item.parameter.empty()) {
    LogLine('%', "Erasing " + name + sizes);
    if (!bbs.settings.debug_mode) {
      const int rc = DeleteFileForce(source);
      if (rc < 0) {
        LogLine('!', "Can't erase " + source + ", Rc: " + std::to_string(-rc));
        WriteEntryLine(out, entry, text, bbs);
        return false;
      }
      ++totals.files_erased;
      totals.bytes_erased += size;
    }
    TraceLeavingFile(entry, text, bbs);
    return true;
  }
  return MoveLeavingFile(out, entry, item, text, source, size, sizes, bbs, totals);
}

}  // namespace

std::string LineWithoutPath(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  std::size_t end = start;
  while (end < text.size() && text[end] != ' ' && text[end] != '\r' && text[end] != '\n') ++end;
  const std::size_t cut = text.find_last_of("\\/:", end == 0 ? 0 : end - 1);
  if (cut == std::string::npos || cut < start || cut >= end) return text;
  return text.substr(0, start) + text.substr(cut + 1);
}

std::string RewriteTempPath(std::string_view files_bbs_path) {
  return ChangeExtension(files_bbs_path, ".B$$");
}

void LongDescriptionPass(const RunContext& run) {
  const uint16_t limit = run.state.long_desc_length;
  if (limit == 0) return;
  Display().StartProgress("FRM", "", StatusWindow::kLeft);
  const AreaListState& list = run.area_lists;
  // Entries of one wildcard line share their text: it is joined once and they all take the
  // new offset and length.
  std::unordered_map<uint32_t, std::pair<uint32_t, uint32_t>> joined;
  uint32_t done = 0;
  const uint32_t total = static_cast<uint32_t>(list.entries.size());
  for (auto& entry : list.entries) {
    ++done;
    if (entry->is_comment) continue;
    auto it = joined.find(entry->store_offset);
    if (it != joined.end()) {
      entry->store_offset = it->second.first;
      entry->length = it->second.second;
    } else {
      const uint32_t old_offset = entry->store_offset;
      WriteJoinedDescription(*entry, limit, run.settings);
      joined[old_offset] = {entry->store_offset, entry->length};
    }
    Display().UpdateProgress(done, total, StatusWindow::kLeft);
  }
}

void WriteBbsTotals(RunContext& run) {
  AreaBbsTotalsRec& totals = run.state.area_bbs_totals;
  BbsTotalsPass& plan = run.bbs_pass;
  plan = BbsTotalsPass{};
  plan.order = BbsOrder(run);
  const LineFiles lines = FilesByLine(run.area_lists);
  for (FileEntryRec* entry : plan.order) {
    if (!entry->owns_line || entry->size <= 0) continue;
    ++plan.file_lines;
    plan.last_file = entry;
    const SelectionItemRec* item = nullptr;
    const FileEntryRec* counted = entry;
    if (!CheckMoveOldFile(run.settings, run.where, *entry, item, true)) {
      // The line stays for the next file of a wildcard line.
      counted = NextFileOfLine(lines, *entry);
      if (counted == nullptr || counted->size <= 0) continue;
    }
    ++totals.file_count;
    totals.bytes += static_cast<uint64_t>(counted->size);
    if (IsNewerThan(counted->stamp, totals.newest_stamp, true, run.settings.start_unix_time)) {
      totals.newest_name = std::string(counted->file_name).substr(0, 12);
      totals.newest_size = static_cast<uint32_t>(counted->size);
      totals.newest_stamp = counted->stamp;
    }
  }
}

void RewriteFilesBbs(RunContext& run) {
  const Settings& cfg = run.settings;
  const FileBaseRunState& state = run.state;
  const std::string bbs_path = state.files_bbs_path;
  TempList out(run.area_lists);
  out.path = RewriteTempPath(bbs_path);
  if (FilesBbsNotWritten(run)) {
    LogLine('%', bbs_path + " not updated");
    DeleteFileForce(out.path);
    return;
  }
  RecheckSemaphoresInArea(run.settings, run.idle);
  SettleFilesBbsCommits(false);
  const int created = out.replaced.OpenAs(bbs_path, out.path);
  if (created < 0) {
    Run().error_detail = out.path;
    HaltRun(ExitCode::kCannotCreate);
  }
  BbsTotalsPass& plan = run.bbs_pass;
  if (plan.order.empty() && !run.area_lists.entries.empty()) plan.order = BbsOrder(run);
  Display().StartProgress("BBS", "", StatusWindow::kLeft);
  if (cfg.write_desc_to_ea) LogLine('&', "Writing descriptions to EAs");

  const TemplateContext bbs = BbsTemplateContext(run);
  const TemplateRec* header = run.area_lists.area_template;
  out.Check(WriteTemplatePart(out.file, header, kCtxAreaHeader, 0, bbs));

  const LineFiles lines = FilesByLine(run.area_lists);
  uint32_t handled = 0;
  const auto owns_line = [](const FileEntryRec& entry) { return entry.owns_line; };
  std::string text;  // one entry's text after another, read into the same room
  WalkEntries(run.defines, plan.order, plan.last_file, owns_line, [&](FileEntryRec& entry) {
    CheckBreak();
    StoreReadInto(entry.store_offset, entry.length, text);

    if (entry.is_comment) {
      const bool has_text = !text.empty();
      if (WriteRawEntry(out.file, entry, text, false) != text.size() && has_text)
        out.Fail(-kDosUnknownError);
    } else {
      const SelectionItemRec* item = nullptr;
      if (run.interrupted_moves.count(&entry) != 0) {
        if (!FinishInterruptedMove(out, entry, text, bbs))
          WriteEntryLine(out, entry, text, bbs);
      } else if (CheckMoveOldFile(cfg, run.where, entry, item, false) || item == nullptr) {
        WriteEntryLine(out, entry, text, bbs);
      } else if (HandleLeavingFile(out, entry, *item, text, bbs, run.rewrite_totals)) {
        // The other files of a wildcard line keep it: the next one takes it over.
        if (FileEntryRec* next = NextFileOfLine(lines, entry))
          WriteEntryLine(out, *next, text, bbs);
      }
      ++handled;
      Display().UpdateProgress(handled, plan.file_lines, StatusWindow::kLeft);
    }
  });

  if (cfg.debug_mode) {
    out.Check(out.replaced.Keep());  // FILES.B$$ stays beside the unchanged FILES.BBS
    return;
  }
  if (state.rewrite_allowed)
    PutInPlace(out, bbs_path);
  else
    out.replaced.Abort();
}

bool WriteHeaderOnlyFilesBbs(const RunContext& ctx) {
  const FileBaseRunState& run = ctx.state;
  if (!run.rewrite_allowed || !ctx.settings.hdr_in_empty_bbs || FilesBbsNotWritten(ctx))
    return false;
  if (ctx.settings.debug_mode) return true;
  const TemplateRec* header = ctx.area_lists.area_template;
  if (!TemplateHasPart(header, 0)) return true;
  ReplacedFile out;
  if (out.OpenAs(run.files_bbs_path, RewriteTempPath(run.files_bbs_path)) < 0) return true;
  if (WriteTemplatePart(out.file, header, kCtxAreaHeader, 0, BbsTemplateContext(ctx)) < 0) {
    out.Abort();
    return true;
  }
  if (out.CommitIfUnchanged(ctx.area_lists.list_version) == kHostFileChanged)
    LogListChanged(run.files_bbs_path);
  return true;
}

void CompletePendingCommits() {
  CompleteAllCommits();
  FailedReplace failed = std::exchange(FailedFilesBbs(), FailedReplace{});
  if (failed.code == ExitCode::kDone) return;
  LogLine('!', ErrorTextOf(CodeOf(failed.code)));
  LogLine('=', failed.detail);
}

void SettleFilesBbsCommits(bool wait) {
  if (wait) CompleteAllCommits();
  FailedReplace failed = std::exchange(FailedFilesBbs(), FailedReplace{});
  if (failed.code == ExitCode::kDone) return;
  Run().error_detail = failed.detail;
  HaltRun(failed.code);
}

void FindInterruptedMoves(RunContext& run) {
  const Settings& cfg = run.settings;
  run.interrupted_moves.clear();
  if (cfg.debug_mode || cfg.move_old_file_list.empty()) return;
  for (auto& entry : run.area_lists.entries) {
    const std::string_view listed = entry->list_name;
    if (entry->is_comment || entry->verbatim || entry->size > 0 ||
        listed.find_first_of("\\/:*?") != std::string_view::npos)
      continue;
    std::string target_dir;
    const SelectionItemRec* item = MoveTargetOf(*entry, target_dir, cfg, run.where);
    if (item == nullptr) continue;
    FileSearchRec search;
    const int found = StartFileSearch(search, target_dir + std::string(entry->file_name),
                                      kAttrReadOnly | kAttrArchive | cfg.creation_date_flag);
    const int32_t size = static_cast<int32_t>(search.size);
    const uint32_t stamp = search.stamp;
    EndFileSearch(search);
    if (found != 0 || size <= 0 || IsWithinDays(stamp, item->number, false, run.settings.start_unix_time)) continue;
    // As the stopped run saw it before the move.
    entry->size = size;
    entry->stamp = stamp;
    run.interrupted_moves.insert(entry.get());
  }
}
