#include "filebase/ftp_index.h"

#include <limits>
#include <set>
#include <string_view>

#include "console/break_question.h"
#include "console/run_display.h"
#include "filebase/area_directory.h"
#include "filebase/area_list_reader.h"
#include "filebase/area_list_state.h"
#include "filebase/area_lookups.h"
#include "filebase/area_output_common.h"
#include "filebase/files_bbs_rewrite.h"
#include "filebase/run_context.h"
#include "foundation/defines.h"
#include "foundation/dos_files.h"
#include "foundation/file_base_state.h"
#include "foundation/file_entry.h"
#include "foundation/program_hooks.h"
#include "foundation/settings.h"
#include "template/entry_writer.h"
#include "template/files_bbs_line.h"
#include "template/template_context.h"
#include "template/template_expansion.h"
#include "template/template_lookups.h"

namespace {

const std::string& IndexPath(const FtpIndexRec& rec) { return rec.path; }

// A failed write gives the new index up; the old one stays.
bool Check(FtpIndexRec& rec, int rc) {
  if (rc >= 0) return true;
  ReportOutputWriteFailure(IndexPath(rec), rc);
  rec.out.Abort();
  rec.state = kFtpIndexFailed;
  return false;
}

// The directory an entry is indexed under, into `directory` (which keeps its room): its
// resolved directory, or the target of an ADDMOVEPATH move. Emptied when the entry is not
// indexed (it leaves the area).
void IndexDirectory(const FileEntryRec& entry, const TemplateContext& index,
                    std::string& directory) {
  const SelectionItemRec* item = nullptr;
  if (CheckMoveOldFile(index.settings, index.where, entry, item, false)) {
    directory.assign(entry.directory.view());
    return;
  }
  const SelectionItemRec* moving = AddMovePathItem(index.settings, index.where, entry, false);
  if (moving != nullptr)
    directory = AddMovePathDirectory(index.settings, index.where, *moving);
  else
    directory.clear();
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Whether the line's parse reads `text`, whole, as a download counter of the template
// `counter`.
bool ReadsAsCounter(std::string_view text, std::string_view counter) {
  return CounterFieldEnd(text, 0, counter) == text.size();
}

// What the index entries of an area are made in, one after another: each keeps its room from
// one entry to the next.
struct IndexEntryWork {
  explicit IndexEntryWork(const TemplateContext& index) : ctx(index) {}

  TemplateContext ctx;         // the index's context, with the entry being written
  std::string text;            // the entry's text, then joined into one line
  JoinBuffers join;            // what the join works in
  std::string head;            // a joined entry with a head made anew
  EntryLayoutBuffers layout;   // what the layout works in
};

void WriteIndexEntry(FtpIndexRec& rec, const FileEntryRec& entry, const TemplateRec* header,
                     const TemplateContext& index, IndexEntryWork& work,
                     const AreaListState& lists) {
  if ((rec.state & kFtpIndexOpen) == 0) return;
  if ((rec.state & kFtpIndexHeaderWritten) == 0) {
    if (!Check(rec, WriteTemplatePart(rec.out.file, header, kCtxAreaHeader, 0, index))) return;
    rec.state |= kFtpIndexHeaderWritten;
  }
  ListedEntryTextInto(entry, work.text);
  JoinEntryForIndex(work.text, index.settings, work.join, work.head);
  work.ctx.entry = &entry;
  const EntryWriteResult result =
      WriteFileEntry(rec.out.file, work.text, header, BbsMinIndent(lists), lists.desc_column,
                     true, work.ctx, work.layout);
  Check(rec, result.written);
}

// Footers, the new files put in place, the erases of DELETE; the records freed.
// The footer is that of a per-area output.
void FinishArea(FtpIndexSet& set, const TemplateContext& index) {
  const TemplateRec* footer = SelectTemplateForArea(index.settings.ftp_footer_list, index.where);
  TemplateContext footer_ctx = index;
  footer_ctx.output.per_area_footer = true;
  for (auto& rec : set.records) {
    if ((rec->state & kFtpIndexOpen) != 0) {
      // The index takes its name once its bytes are on the disk (the commit queue); a
      // failure then is reported as a failed write and the old index stays.
      if (Check(*rec, WriteTemplatePart(rec->out.file, footer, kCtxGroupTitle, 0, footer_ctx)))
        Check(*rec, rec->out.CommitInOrder([path = IndexPath(*rec)](int result, bool) {
          if (result != 0) ReportOutputWriteFailure(path, result);
        }));
    } else if (rec->state == kFtpIndexDelete) {
      DeleteFileForce(IndexPath(*rec));
    }
  }
  set.records.clear();
  set.by_identity.clear();
}

}  // namespace

void JoinEntryForIndex(std::string& text, const Settings& settings, JoinBuffers& join,
                       std::string& work) {
  JoinDescriptionLines(text, std::numeric_limits<std::size_t>::max(), settings, join);
  const std::size_t desc = join.desc;
  if (desc == std::string::npos) return;  // nothing joined: the line reads as it did
  // The joined text ends with CR LF; without a description in front of it no word is lost.
  if (desc + 2 >= text.size()) return;
  // The join leaves the head (the name and the fields in front of the description) as it was
  // and puts the description right behind it; the layout parses the line again. That parse
  // finds the description where the join put it when a blank ends the head and the
  // description's first character can start none of the fields (a size, flags, a download
  // counter). Otherwise, where the description started below the entry line or behind filler
  // the join cut, the parse would read its first word as part of the name or of the date, or
  // take its first words for fields, and the index would lose them.
  const std::string& counter = settings.dl_counter_template;
  if (!MayReadAsHead(text, desc, counter)) return;
  // Such an entry gets a head that the parse reads whole: the name, a size and a date and the
  // flag mark (the index shows none of them), and the download counter the head had (or the
  // template's, which the parse gives a head without one); then one blank and the description.
  std::size_t name_start = 0;
  while (name_start < desc && IsBlank(text[name_start])) ++name_start;
  std::size_t name_end = name_start;
  while (name_end < desc && !IsBlank(text[name_end])) ++name_end;
  if (name_end == name_start) return;
  work.assign(text, 0, name_end).append(" 0 0 /");
  if (!counter.empty()) {
    std::string_view head_counter = join.texts.dl_counter;
    while (!head_counter.empty() && IsBlank(head_counter.back())) head_counter.remove_suffix(1);
    if (ReadsAsCounter(head_counter, counter)) work.append(" ").append(head_counter);
  }
  work.append(" ").append(text, desc);
  text.swap(work);
}

FtpIndexRec* OpenFtpIndexFile(FtpIndexSet& set, const std::string& directory) {
  const std::string identity = PlacedDirIdentity(*set.place, directory);
  auto found = set.by_identity.find(identity);
  if (found != set.by_identity.end()) return found->second;
  auto rec = std::make_unique<FtpIndexRec>();
  rec->directory = directory;
  rec->path = directory + set.index_name;
  if (set.delete_old) {
    rec->state = kFtpIndexDelete;
  } else {
    const std::string path = IndexPath(*rec);
    if (rec->out.Open(path) == 0) {
      rec->state = kFtpIndexOpen;
      LogLine('%', "Creating ftp-index " + path);
    } else {
      LogLine('*', "Can't create ftp-index (" + path + ")");
    }
  }
  FtpIndexRec* made = rec.get();
  set.records.push_back(std::move(rec));
  set.by_identity.emplace(identity, made);
  return made;
}

void WriteFtpIndex(RunContext& ctx) {
  const FileBaseRunState& run = ctx.state;
  if (run.ftp_index_name.empty()) return;
  const TemplateRec* header = SelectTemplateForArea(ctx.settings.ftp_header_list, ctx.where);
  if (header == nullptr) return;

  const BbsTotalsPass& pass = ctx.bbs_pass;
  Display().StartProgress("FTP", run.ftp_index_delete ? "" : run.ftp_index_name,
                                StatusWindow::kLeft);
  OutputContext output;
  output.ftp_index = true;
  const TemplateContext index = OutputTemplateContext(ctx, output);
  SetDefine(ctx.defines, "FILEPREV", "NIL");
  SetDefine(ctx.defines, "FILENEXT", "");

  std::set<std::string> outside;  // directories outside the file base, logged once
  uint32_t handled = 0;
  IndexEntryWork work(index);  // one entry after another is made in these
  FtpIndexSet set;
  set.index_name = run.ftp_index_name;
  set.delete_old = run.ftp_index_delete;
  set.place = &ctx.settings.program_place;
  // The entries of one directory come one after another: the directory's index is looked up
  // when the directory changes (nullptr: the directory lies outside the file base).
  std::string directory, last_directory;
  FtpIndexRec* last_index = nullptr;
  for (const FileEntryRec* entry : pass.order) {
    if (entry->is_comment) continue;
    CheckBreak();
    if (entry == pass.last_file) SetDefine(ctx.defines, "FILENEXT", "NIL");
    IndexDirectory(*entry, index, directory);
    if (!directory.empty()) {
      if (directory != last_directory) {
        last_directory = directory;
        last_index = IsFileBaseDirectory(ctx.file_base_dirs, ctx.settings, ctx.areas, directory)
                         ? OpenFtpIndexFile(set, directory)
                         : nullptr;
      }
      if (last_index != nullptr) {
        WriteIndexEntry(*last_index, *entry, header, index, work, ctx.area_lists);
      } else if (outside.insert(PlacedDirIdentity(*set.place, directory)).second) {
        LogLine('*', "Ftp-index: " + directory + " lies outside the file base, skipped");
      }
    }
    ++handled;
    Display().UpdateProgress(handled, pass.file_lines, StatusWindow::kLeft);
    SetDefine(ctx.defines, "FILEPREV", "");
  }
  FinishArea(set, index);
}

