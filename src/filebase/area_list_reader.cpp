#include "filebase/area_list_reader.h"

#include <algorithm>
#include <limits>
#include <tuple>

#include "console/run_display.h"
#include "filebase/area_directory.h"
#include "filebase/area_list_services.h"
#include "filebase/area_list_state.h"
#include "filebase/area_lookups.h"
#include "filebase/list_block_reader.h"
#include "filebase/run_context.h"
#include "foundation/area_records.h"
#include "foundation/desc_store.h"
#include "foundation/dos_files.h"
#include "foundation/entry_file_name.h"
#include "foundation/ext_attr.h"
#include "foundation/file_base_state.h"
#include "foundation/heap_strings.h"
#include "foundation/line_breaks.h"
#include "foundation/program_hooks.h"
#include "foundation/selection_matching.h"
#include "foundation/settings.h"
#include "foundation/text_numbers.h"
#include "foundation/text_search.h"
#include "platform/dir_cache.h"
#include "platform/dos_errors.h"
#include "platform/dos_path.h"
#include "platform/host_replace.h"
#include "template/entry_writer.h"
#include "template/files_bbs_line.h"
#include "template/template_lookups.h"

namespace {


// The reader's working values for the area being read.
struct Reader {
  AreaContext where;                 // the area being read and its division
  const AreaRec* area = nullptr;     // where.area
  std::string download;          // the download directory
  CompactStr download_field;     // the same, as the records hold it (copied, not looked up)
  std::string full_tag;
  bool datelist = false;
  std::string parsed_name;       // the entry's name as parsed
  std::string resolved_name;     // the directory file it stands for
  std::string last_file_name;    // attach name of the comment runs that follow
  uint32_t store_position = 0;   // store position taken before the entry
  uint16_t path_removed = 0;     // characters RemoveEntryPath took off the name
  bool verbatim = false;         // the comment record made is a line kept as it stands
  int32_t datelist_size = 0;
  uint32_t datelist_stamp = 0;
  bool imported = false;

  // Name order: the sort position of every entry (its name is the entry's file name), and the
  // leading comment runs that wait for the file that follows them. Freed once the order is built.
  struct OrderKey {
    uint32_t segment = 0;
    int32_t order = 0;
    int32_t sub = 1;
  };
  std::vector<OrderKey> keys;       // parallel to the entries of `list`
  std::vector<std::size_t> leading;  // entries with an empty name at the head, newest last
  uint32_t segment = 0;

  // The run's settings and its description import (the name-only one when the run has none),
  // as the run context of the read gives them.
  const Settings* settings = nullptr;
  DescriptionImport import_description = ImportNameOnly;
  const ProgramCalls* calls = nullptr;  // the program's routines of the run
  AreaListTotals* totals = nullptr;     // the run's counts of what was read
  EditorMode* editor_mode = nullptr;    // the run's description editor mode
  IdleTime* idle = nullptr;             // the run's semaphore waits
  FileBaseRunState* state = nullptr;    // the run's state: the area's paths and what was found
  AreaListState* list = nullptr;        // the area's lists the read fills
};

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsDateList(const AreaRec* area) { return (area->type & kAreaTypeDateList) != 0; }

// The directory a list line's path names: as given when it has a drive or starts at the root,
// else below the area's download directory.
std::string EntryDirectory(const std::string& download, const std::string& dir) {
  if (dir.empty()) return download;
  if (HasDriveSpec(dir) || dir[0] == '\\' || dir[0] == '/') return dir;
  return download + dir;
}

bool IsNoWriteArea(const Reader& r) {
  return MatchSelectionList(r.settings->no_write_files_bbs_list, r.where.area,
                            r.where.division) == 0;
}

// Files of the download directory that are never entries of the list.
bool IsSkippedFile(const Reader& r, const std::string& name) {
  const AreaListState& list = *r.list;
  std::string ext;
  const std::string base = SplitBaseName(name, ext);
  std::string ftp_dir, ftp_name, ftp_ext;
  SplitFileName(r.state->ftp_index_name, ftp_dir, ftp_name, ftp_ext);
  return name == list.list_file_name || name == "FILES.BBS" || base == list.list_base_name ||
         name == "DESCRIPT.ION" || ext == "$$$" || ext == "B$$" || ext == "H$$" ||
         (!ftp_name.empty() && name == UpperCaseStr(ftp_name + ftp_ext));
}

int CompareNames(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return (a.empty() ? 0 : 1) - (b.empty() ? 0 : 1);
  return CompareFileNames(a, b);
}

// Appends the entry in file order and gives it its place in name order.
void InsertEntryNodes(Reader& r, std::unique_ptr<FileEntryRec> entry, bool comment) {
  AreaListState& list = *r.list;
  const std::size_t index = list.entries.size();
  const auto seq = static_cast<int32_t>(index);
  Reader::OrderKey key;
  if (comment && list.sort_between_comments) {
    // A comment run keeps its place; the files up to the next one are sorted among themselves.
    key.segment = ++r.segment;
    key.order = seq;
    key.sub = 0;
  } else if (entry->file_name.empty() && entry->verbatim) {
    // A line kept as it stands in front of every file stays at the head, in file order, above
    // the comment runs there; it takes no file's name. (Were it to wait for a file as a comment
    // run does, the kept lines at the head would change their order on every rewrite: unlike
    // comment runs, which read back as one run once written together, each stays a line of
    // its own.)
    key.segment = r.segment;
    key.order = std::numeric_limits<int32_t>::min() + seq;
  } else if (entry->file_name.empty()) {
    // A comment run in front of every file: it waits at the head for the next file.
    key.segment = r.segment;
    key.order = -seq;
    r.leading.push_back(index);
  } else {
    key.segment = r.segment;
    key.order = seq;
    if (!list.sort_between_comments && !r.leading.empty()) {
      // The run at the head takes the new entry's name and stands directly in front of it.
      const std::size_t head = r.leading.back();
      r.leading.pop_back();
      FileEntryRec& run = *list.entries[head];
      run.list_name = entry->file_name;
      run.file_name = entry->file_name;
      r.keys[head] = Reader::OrderKey{key.segment, seq, 0};
    }
  }
  r.keys.push_back(key);
  list.entries.push_back(std::move(entry));
}

void BuildNameOrder(Reader& r) {
  AreaListState& list = *r.list;
  std::vector<uint32_t> order(list.entries.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  std::stable_sort(order.begin(), order.end(), [&list, &r](uint32_t a, uint32_t b) {
    const Reader::OrderKey& ka = r.keys[a];
    const Reader::OrderKey& kb = r.keys[b];
    if (ka.segment != kb.segment) return ka.segment < kb.segment;
    if (ka.sub == 0 && ka.order == kb.order) return kb.sub != 0;
    const int c = CompareNames(list.entries[a]->file_name, list.entries[b]->file_name);
    if (c != 0) return c < 0;
    if (ka.order != kb.order) return ka.order < kb.order;
    return ka.sub < kb.sub;
  });
  list.name_order.clear();
  list.name_order.reserve(order.size());
  for (uint32_t i : order) list.name_order.push_back(list.entries[i].get());
  std::vector<Reader::OrderKey>().swap(r.keys);
  std::vector<std::size_t>().swap(r.leading);
}

CompactStr DupeKeyOf(const Reader& r, const CompactStr& file_name) {
  if (r.settings->dupe_check_mode == 2) {
    // The name without its directory and extension, as SplitBaseName gives it.
    std::string_view name = file_name.view().substr(DirPartLength(file_name));
    return NewStr(UpperCaseStr(name.substr(0, name.rfind('.'))));
  }
  return file_name.size() <= kMaxText ? file_name : CompactStr(NewStr(file_name));
}

// The text upper case and cut to kMaxText, as NewStr(UpperCaseStr(text)) gives it; a name
// that is upper case already (as parsed names and directory names are) goes in as it stands.
CompactStr UpperCaseField(std::string_view text) {
  const bool upper = std::none_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  if (upper && text.size() <= kMaxText) return CompactStr(text);
  return NewStr(UpperCaseStr(text));
}

// Size and stamp of a file named with a directory; 1 when a directory was given outside a
// DATELIST area. The record's file name becomes the name without path.
int ResolveEntryPath(Reader& r, const std::string& resolved, FileEntryRec& record, std::string& directory) {
  const std::size_t dir_length = DirPartLength(resolved);
  record.file_name = UpperCaseField(std::string_view(resolved).substr(dir_length));
  if (dir_length == 0 || r.datelist) return 0;
  directory =
      EntryDirectory(r.download, UpperCaseStr(std::string_view(resolved).substr(0, dir_length)));
  // A file the directory list holds already (the download directory named with its path, or
  // a path named twice) is claimed there; a second node for it would stay unclaimed and give
  // an orphan of a listed file, or a second entry for one file.
  bool listed = false;
  FindUnclaimedDirEntry(*r.list, directory, record.file_name, listed);
  if (FileExists(directory + record.file_name)) {
    GetFileSizeAndStamp(*r.settings, directory + record.file_name, record.size,
                        record.stamp);
    CheckFileDate(*r.settings, *r.calls, r.where, directory,
                  record.file_name, record.stamp, *r.idle);
    if (!listed)
      AddDirEntry(*r.list, *r.settings, r.where, directory, record.file_name, record.stamp,
                  record.size);
  }
  return 1;
}

// The record keeps the whole length: the lists show the first kMaxEntryText bytes of a longer
// text, the FILES.BBS rewrite keeps it whole.
void AddFileEntry(Reader& r, uint32_t length, bool orphan, bool owns_line) {
  if (length > kMaxEntryText)
    LogLine('*', "Description to long (" + std::to_string(length) + "), truncating!");
  auto record = std::make_unique<FileEntryRec>();
  if (r.resolved_name.empty() && r.parsed_name.empty()) {
    const std::string attach = r.list->sort_between_comments ? "" : r.last_file_name;
    record->list_name = NewStr(attach);
    record->file_name = NewStr(attach);
    record->store_offset = r.store_position;
    record->length = length;
    record->is_comment = true;
    record->verbatim = r.verbatim;
    record->owns_line = true;
    InsertEntryNodes(r, std::move(record), true);
    return;
  }

  ++r.totals->files_counted;
  record->list_name = NewStr(r.parsed_name);
  record->directory = r.download_field;
  record->store_offset =
      r.store_position + (r.imported ? 0 : r.path_removed);
  record->length = length;
  record->orphan_added = orphan;
  record->owns_line = owns_line;

  std::string other_dir;
  const int with_path = ResolveEntryPath(r, r.resolved_name, *record, other_dir);
  const std::string& claim_dir = with_path ? other_dir : r.download;
  bool exists = false;
  DirEntryRec* node = FindUnclaimedDirEntry(*r.list, claim_dir, record->file_name, exists);
  if (node == nullptr && exists) {
    LogLine('*', "Duplicate entry (" + r.resolved_name + ") in area " + r.full_tag +
                     " ignored");
    return;
  }
  if (!with_path && node != nullptr) {
    CheckFileDate(*r.settings, *r.calls, r.where, r.download,
                  node->name, node->stamp, *r.idle);
    record->size = node->size;
    record->stamp = node->stamp;
  }
  if (node != nullptr) {
    node->claimed = true;
    node->auto_add = false;
  }
  if (record->size > 0) record->dupe_key = DupeKeyOf(r, record->file_name);
  if (with_path) {
    std::string dir, name, ext;
    SplitFileName(r.resolved_name, dir, name, ext);
    record->directory = NewStr(other_dir);
    if (other_dir != UpperCaseStr(dir) && !r.imported) {
      // The stored line text is to begin with the full path: the download directory in front,
      // named from the program's directory when it is relative. The next run reads that path
      // as it stands and finds the same file (a relative one it would read below the download
      // directory again, and the line would grow by it on every run).
      const std::string full = MovePathInList(r.settings->program_place, r.download);
      StoreAppend(full);
      record->length += static_cast<uint32_t>(full.size());
    }
  }
  InsertEntryNodes(r, std::move(record), false);
}

// REMOVEFILEPATH: a name whose path names no file, while a file of that name lies in the
// download directory, loses its path. Returns the number of characters removed.
uint16_t RemoveEntryPath(Reader& r, std::string& name, int32_t& size, uint32_t& stamp) {
  std::string dir, base, ext;
  SplitFileName(name, dir, base, ext);
  if (!r.settings->remove_file_path || dir.empty()) return 0;
  const std::string bare = base + ext;
  if (FileExists(EntryDirectory(r.download, dir) + bare) || !FileExists(r.download + bare)) return 0;
  LogLine('&', "Path (" + dir + ") removed from " + bare);
  name = bare;
  GetFileSizeAndStamp(*r.settings, r.download + bare, size, stamp);
  return static_cast<uint16_t>(dir.size());
}

// The download counter of the entry's text after the name, as the import keeps it: the field
// must be exactly as long as the template.
std::string CounterForImport(const Reader& r, std::string_view after_name) {
  const std::string& counter = r.settings->dl_counter_template;
  if (counter.empty()) return {};
  const std::size_t open = after_name.find(counter.front());
  if (open == std::string_view::npos) return {};
  std::size_t p = open + 1;
  while (p < after_name.size() && (after_name[p] == ' ' || (after_name[p] >= '0' && after_name[p] <= '9')))
    ++p;
  if (p >= after_name.size() || after_name[p] != counter.back()) return {};
  if (p + 1 - open != counter.size()) return {};
  return std::string(after_name.substr(open, p + 1 - open)) + " ";
}

bool ImportAllowed(const Reader& r) {
  const Settings& cfg = *r.settings;
  return cfg.import_mode && IsImportArea(cfg, r.where) && !IsNoWriteArea(r) &&
         !(IsCdArea(r.area) && cfg.write_bbs_type_cd);
}

// One entry of the list: its text, the parsed name (made upper case here) and the comment state.
void ReadListEntry(Reader& r, std::string_view text, std::string& name, bool comment) {
  r.store_position = StorePosition();
  r.path_removed = 0;
  r.imported = false;
  if (comment) {
    r.parsed_name.clear();
    r.resolved_name.clear();
    AddFileEntry(r, static_cast<uint32_t>(text.size()), false, true);
    StoreAppend(text);
    return;
  }
  if (text.empty()) return;
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (name.empty()) return;
  // The name ends at a blank or at the end of the entry line (a name alone on its line).
  const std::string_view entry_line = text.substr(0, LengthToLineBreak(text));
  std::size_t name_end = 0;
  while (name_end < entry_line.size() && !IsBlank(entry_line[name_end])) ++name_end;

  if (r.datelist) {
    int32_t size = 0;
    uint32_t stamp = 0;
    ParseSizeAndDate(entry_line, name_end, size, stamp, r.list->date_picture);
    std::string dir, base, ext;
    SplitFileName(name, dir, base, ext);
    if (size == 0 || stamp == 0) {
      GetFileSizeAndStamp(*r.settings, EntryDirectory(r.download, dir) + base + ext, size, stamp);
      if (!dir.empty()) r.path_removed = RemoveEntryPath(r, name, size, stamp);
    }
    SplitFileName(name, dir, base, ext);
    AddDirEntry(*r.list, *r.settings, r.where, r.download, base + ext, stamp, size);
  } else {
    if (DirPartLength(name) > 0) {
      int32_t size = 0;
      uint32_t stamp = 0;
      r.path_removed = RemoveEntryPath(r, name, size, stamp);
    }
  }
  r.parsed_name = name;

  const uint32_t length = static_cast<uint32_t>(text.size());
  bool first = true;
  r.list->wildcard.started = false;
  std::string resolved = r.datelist ? name : ResolveWildcardName(*r.list, *r.settings, name);
  while (!resolved.empty()) {
    r.resolved_name = resolved;
    uint32_t new_length = 0;
    if (resolved == name && ImportAllowed(r)) {
      const std::string_view after_name = text.substr(name_end);
      const std::string counter = CounterForImport(r, after_name);
      const bool no_desc_only = r.settings->import_no_desc_only;
      if (!no_desc_only ||
          IndexOfTextNoCase(after_name, r.settings->no_description_text) >= 0) {
        std::string bare = name;
        const std::string dir = SplitEntryPath(r.download, bare);
        bare = NameAsOnDisk(dir, bare);  // the new line names the file as it is spelled
        r.imported = r.import_description(*r.settings, r.where, r.list->desc_column, dir, bare,
                                          counter, std::string(text), new_length, false,
                                          *r.editor_mode, *r.idle);
      }
    }
    if (r.imported)
      AddFileEntry(r, new_length, false, true);
    else
      AddFileEntry(r, length - r.path_removed, false, first);
    first = false;
    r.last_file_name = resolved;
    if (resolved == name) break;
    const std::string next = ResolveWildcardName(*r.list, *r.settings, name);
    if (next == resolved) break;  // the file was not taken: never hand it out twice
    resolved = next;
  }
  if (!r.imported) StoreAppend(text);
}

// A line that is neither entry nor comment (or an entry whose name is longer than 8.3, with
// its continuation lines): logged and kept as it stands, in its place.
void KeepVerbatimLine(Reader& r, std::string_view line) {
  constexpr std::size_t kShownCharacters = 30;
  std::string_view shown = line.substr(0, static_cast<std::size_t>(LengthToLineBreak(line)));
  LogLine('*', "No entry (" + std::string(shown.substr(0, kShownCharacters)) + ") in area " +
                   r.full_tag + ", line kept as it is");
  r.store_position = StorePosition();
  r.path_removed = 0;
  r.imported = false;
  r.parsed_name.clear();
  r.resolved_name.clear();
  r.verbatim = true;
  AddFileEntry(r, static_cast<uint32_t>(line.size()), false, true);
  r.verbatim = false;
  StoreAppend(line);
}

// Leading blanks and TABs of a continuation line.
uint32_t Indentation(std::string_view line) { return static_cast<uint32_t>(IndentLength(line, 0)); }

bool AtLineStart(std::string_view block, std::size_t pos) {
  return pos == 0 || IsLineBreak(block[pos - 1]);
}

// The start of the next line after pos; the end of the block when there is none.
std::size_t NextLine(std::string_view block, std::size_t pos) {
  const int next = NextLineOffset(block.substr(pos));
  return next < 0 ? block.size() : pos + static_cast<std::size_t>(next);
}

// The most one line or entry of a FILES.BBS may hold. A longer one is no text a sysop wrote
// (a damaged list): the list is then left as it is.
constexpr std::size_t kMaxListItem = std::size_t{16} << 20;

// Reads the entries of an open FILES.BBS. A line or an entry that runs past the end of the
// block is read again once the block holds it whole, however long it is. False when one is
// longer than kMaxListItem: the list was not read to its end.
bool ReadFilesBbs(Reader& r, ListBlockReader& reader) {
  AreaListState& list = *r.list;
  bool comment_state = true;

  while (reader.Pos() < reader.Block().size()) {
    const std::string_view view = reader.Block();
    std::size_t pos = reader.Pos();
    // Set when the block ends inside the line or entry at the read position while the file
    // goes on (a line too short to be looked at included).
    const bool more = reader.MoreInFile();
    bool cut_short = more && view.size() - pos <= kListLinePrefix;
    const bool state_before = comment_state;
    if (cut_short) {
      // Its first line is read further before it is looked at.
    } else if (!AtLineStart(view, pos)) {
      pos = NextLine(view, pos);
    } else {
      std::string name;
      const int result = ParseEntryFileName(view.substr(pos), name, comment_state);
      if (result == 0) {
        const std::size_t next = NextLine(view, pos);
        cut_short = more && next >= view.size();
        if (!cut_short) KeepVerbatimLine(r, view.substr(pos, next - pos));
        pos = next;
      } else {
        const std::size_t entry_start = pos;
        std::size_t pending = std::string::npos;
        while (true) {
          pos = NextLine(view, pos);
          if (pos >= view.size()) {
            cut_short = more;
            break;
          }
          const std::string_view line = view.substr(pos);
          if (!comment_state) {
            if (IsBlank(line[0]) || line[0] == '+') {
              const uint32_t lead = Indentation(line);
              if (lead < list.min_indent) list.min_indent = lead;
              continue;
            }
            if (LineBreakSize(line) > 0) {
              if (pending == std::string::npos) {
                pending = pos;
                continue;
              }
              const std::size_t after = NextLine(view, pos);
              if (after >= view.size() && more) {
                cut_short = true;
                break;
              }
              if (after < view.size() && IsBlank(view[after])) {
                pending = pos;
                continue;
              }
              pos = pending;
              break;
            }
            break;
          }
          if (line[0] == '-' || IsBlank(line[0]) || LineBreakSize(line) > 0) continue;
          break;
        }
        if (cut_short) {
          // Read again from its start once the block holds it.
        } else if (result == 1) {
          ReadListEntry(r, view.substr(entry_start, pos - entry_start), name, comment_state);
        } else {
          // A name longer than 8.3 (Linux areas hold such files): no entry, but its lines
          // stay where they stand, as written.
          KeepVerbatimLine(r, view.substr(entry_start, pos - entry_start));
        }
      }
    }
    if (cut_short) {
      comment_state = state_before;
      if (!reader.ReadFurther(kMaxListItem) && reader.MoreInFile()) {
        LogLine('!', "Line or entry longer than " + std::to_string(kMaxListItem >> 20) +
                         " MB in " + r.state->files_bbs_path + ", list left as it is");
        return false;
      }
      continue;
    }
    reader.SetPos(pos);
    reader.RefillWhenLow();
    Display().UpdateProgress(reader.ProgressDone(), reader.ProgressTotal(), StatusWindow::kLeft);
  }
  return true;
}

void ReadFromExtAttributes(Reader& r) {
  AreaListState& list = *r.list;
  ScanAreaDirectory(list, *r.settings, r.where, r.download);
  if (!list.dir_entries.empty()) LogLine('&', "Reading descriptions from EAs");
  const std::size_t count = list.dir_entries.size();
  for (std::size_t i = 0; i < count; ++i) {
    std::string name = list.dir_entries[i]->name;
    if (!IsSkippedFile(r, name)) {
      std::string text;
      const int rc = ReadCommentsEA(r.download + name, text);
      if (rc == 0) {
        // The line names the file as it is spelled on disk (the list may be written from it).
        const std::string line =
            PadStr(NameAsOnDisk(r.download, name), kEntryNameWidth + 1, 0) + text;
        ReadListEntry(r, line, name, false);
      } else if (rc < 0) {
        LogLine('!', "Error reading EAs from " + name + ", Rc: " + std::to_string(rc));
      } else {
        LogLine('#', "No EAs fond (" + name + ")");
      }
    }
    Display().UpdateProgress(static_cast<uint32_t>(i + 1), list.dir_count, StatusWindow::kLeft);
  }
}

// True when a list line that begins with the name `spelled` reads back as the entry of the file
// `name` (upper case): the entry writer turns FFh and control bytes into blanks, and the reader
// takes a line that begins with a blank or '+' for a continuation line, with '-' for a comment.
bool ReadsBackAsEntry(const std::string& spelled, const std::string& name) {
  std::string line = spelled + "\r\n";
  NormaliseEntryText(line);
  if (IsBlank(line[0]) || line[0] == '+') return false;
  std::string parsed;
  bool comment_state = false;
  return ParseEntryFileName(line, parsed, comment_state) == 1 && !comment_state &&
         parsed == name;
}

void AddOrphans(Reader& r) {
  AreaListState& list = *r.list;
  if (IsNoWriteArea(r) || (IsCdArea(r.area) && r.settings->write_bbs_type_cd)) return;
  const std::size_t count = list.dir_entries.size();
  for (std::size_t i = 0; i < count; ++i) {
    DirEntryRec& node = *list.dir_entries[i];
    if (!node.auto_add || node.claimed || node.size <= 0 || !node.in_download ||
        IsSkippedFile(r, node.name))
      continue;
    // Its line names the file as it is spelled on disk, and only a line that the next run
    // reads back as this file is added (else every run would add it again).
    const std::string spelled = NameAsOnDisk(r.download, node.name);
    if (!ReadsBackAsEntry(spelled, node.name)) {
      LogLine('*', "Orphan file " + node.name + " not added to Area " + r.full_tag +
                       ": a list line cannot name it");
      continue;
    }
    LogLine('&', "Add orphan file " + node.name + " (" + std::to_string(node.size) +
                     " Bytes) to Area " + r.full_tag);
    AreaListTotals& totals = *r.totals;
    ++totals.orphans_added;
    totals.orphan_bytes += node.size;
    const std::string name = node.name;
    r.parsed_name = name;
    r.resolved_name = name;
    r.store_position = StorePosition();
    r.path_removed = 0;
    r.imported = false;
    uint32_t length = 0;
    if (!r.import_description(*r.settings, r.where, r.list->desc_column, r.download, spelled,
                              "", "", length, true, *r.editor_mode, *r.idle)) {
      const std::string text = spelled + "\r\n";
      StoreAppend(text);
      length = static_cast<uint32_t>(text.size());
    }
    AddFileEntry(r, length, true, true);
  }
}

}  // namespace

void DisposeRunLists(AreaListState& list) {
  list.name_order.clear();
  list.entries.clear();
  list.dir_index = DirClaimIndex{};
  list.dir_entries.clear();
  list.dir_count = 0;
  list.wildcard = WildcardWalk{};
  StoreReset();
  // The listings the area's directory searches read (its download directories) go with it:
  // memory follows the largest area, not the whole file base. The others (output folders)
  // stay for the run.
  DropSearchedDirListings();
}

std::string SplitEntryPath(const std::string& download, std::string& name) {
  std::string dir, base, ext;
  SplitFileName(name, dir, base, ext);
  name = base + ext;
  return EntryDirectory(download, dir);
}

std::string SplitBaseName(std::string_view path, std::string& ext) {
  std::string dir, name;
  SplitFileName(path, dir, name, ext);
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  ext = UpperCaseStr(ext);
  return UpperCaseStr(name);
}

void ReadAreaList(RunContext& ctx) {
  AreaListState& list = ctx.area_lists;
  FileBaseRunState& run = ctx.state;
  const Settings& cfg = ctx.settings;
  DisposeRunLists(list);
  StoreReset();
  Reader r;
  r.list = &list;
  r.settings = &cfg;
  r.calls = &ctx.calls;
  r.totals = &ctx.read_totals;
  r.editor_mode = &ctx.editor_mode;
  r.idle = &ctx.idle;
  r.state = &ctx.state;
  if (ctx.calls.import_description != nullptr)
    r.import_description = ctx.calls.import_description;
  r.where = ctx.where;
  r.area = ctx.where.area;
  if (r.area == nullptr) return;
  r.download = r.area->download_dir;
  r.download_field = r.download;
  r.full_tag = GetAreaFullTag(ctx.where.area, ctx.where.division);
  r.datelist = IsDateList(r.area);

  list.sort_between_comments = MatchSelectionList(cfg.sort_between_comment_list,
                                                  ctx.where.area, ctx.where.division) == 0;
  run.long_desc_length = GetLongDescLength(cfg, ctx.where);
  list.area_template = SelectTemplateForArea(cfg.bbs_header_list, ctx.where);
  list.desc_column = ReadFileDescSettings(list.area_template, list.date_picture).column;
  list.min_indent = 65535;
  std::string ext;
  list.list_base_name = SplitBaseName(run.files_bbs_path, ext);
  list.list_file_name = ext.empty() ? list.list_base_name : list.list_base_name + "." + ext;
  run.bbs_open_result = 0;
  run.rewrite_allowed = cfg.create_file_from_ea;
  // Taken before the list is opened: whatever changes it from here on is seen by the rewrite.
  // The list's name is resolved once for what follows.
  const ResolvedPath bbs_path = ResolveDosPath(run.files_bbs_path);
  list.list_version = HostFileVersionOf(bbs_path);

  bool unreadable = false;
  if (cfg.read_desc_from_ea && !IsDateList(r.area) && !IsCdArea(r.area)) {
    ReadFromExtAttributes(r);
  } else {
    run.rewrite_allowed = true;
    if (!(r.datelist && FileExists(bbs_path)))
      ScanAreaDirectory(list, cfg, r.where, r.download);
    ListBlockReader reader;
    int rc = 0;
    if (!reader.Open(bbs_path, &rc)) {
      run.bbs_open_result = static_cast<uint16_t>(-rc);
      if (-rc != kDosFileNotFound && -rc != kDosPathNotFound) {
        // A list that is there but cannot be read is left as it is: no rewrite, no orphans.
        unreadable = true;
        run.rewrite_allowed = false;
      }
    } else {
      // The store takes about the list's bytes: room for them at once, not grown step by step.
      StoreReserve(reader.Size());
      if (!ReadFilesBbs(r, reader)) {
        unreadable = true;
        run.rewrite_allowed = false;
      }
      reader.Close();
    }
  }
  if (!unreadable) AddOrphans(r);
  BuildNameOrder(r);
  StoreFlush();
  run.area_has_entries = !list.entries.empty();
}

uint32_t WriteRawEntry(DosFile& file, const FileEntryRec&, std::string& text, bool comment_dashes) {
  if (!text.empty() && !IsLineBreak(text.back())) text += "\r\n";
  if (comment_dashes) {
    std::size_t line = 0;
    while (line < text.size() && text[line] == '-') {
      const bool last_byte = line + 1 >= text.size();
      if (!last_byte && text[line + 1] != '-') text[line] = ' ';
      const int next = NextLineOffset(std::string_view(text).substr(line));
      if (next < 0) break;
      line += static_cast<std::size_t>(next);
    }
  }
  // A text kept whole may be longer than one block of the file routines.
  std::size_t written = 0;
  WriteFileText(file, text, &written);
  return static_cast<uint32_t>(written);
}

std::string ListedEntryText(const FileEntryRec& entry) {
  return StoreRead(entry.store_offset, std::min(entry.length, kMaxEntryText));
}

void ListedEntryTextInto(const FileEntryRec& entry, std::string& text) {
  StoreReadInto(entry.store_offset, std::min(entry.length, kMaxEntryText), text);
}
