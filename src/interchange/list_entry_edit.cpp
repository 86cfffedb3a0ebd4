#include "interchange/list_entry_edit.h"

#include <algorithm>
#include <map>
#include <vector>

#include "foundation/entry_file_name.h"
#include "foundation/file_services.h"
#include "foundation/files.h"
#include "foundation/line_breaks.h"
#include "foundation/log_file.h"
#include "foundation/settings.h"
#include "foundation/text_numbers.h"
#include "foundation/text_search.h"
#include "platform/atomic_replace.h"

namespace {

// Generated header lines are looked for in this much of the list's start.
constexpr std::size_t kHeaderScanSize = 32767;
// The bytes that end every line of a generated list header.
constexpr std::string_view kGeneratedLineEnd{"\x16\x05\r\n", 4};

// One file entry of a held list: its bytes and its bare name in upper case.
struct IndexedEntry {
  uint32_t start = 0;
  uint32_t length = 0;
  std::string name;  // as the line gives it, upper case
  std::string bare;  // without directory
  bool removed = false;  // cut out of the list (kept in place: no strings move)
};

struct HeldList {
  std::string path;   // the name it was first asked for by
  std::string text;
  bool exists = false;
  bool changed = false;
  // The file entries in list order, kept up to date through cuts and appends, so a batch of
  // commands scans the list once instead of once per command.
  bool indexed = false;
  bool late_marker = false;  // a header marker behind the first block: every change re-scans
  std::vector<IndexedEntry> entries;
};

std::map<std::string, HeldList>& HeldLists() {
  static std::map<std::string, HeldList> lists;
  return lists;
}

std::string& BackupName() {
  static std::string name;
  return name;
}

std::string KeyOf(std::string_view path) {
  std::string key = UpperCaseStr(path);
  for (char& c : key)
    if (c == '/') c = '\\';
  return key;
}

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(std::string_view name, std::string& text) {
  text.clear();
  DosFile file;
  if (OpenExistingFile(file, name, kModeRead) < 0) return false;
  char block[8192];
  for (;;) {
    const int got = ReadFileBlock(file, block, sizeof block);
    if (got < 0) return false;
    if (got == 0) break;
    text.append(block, static_cast<std::size_t>(got));
  }
  return true;
}

// The list as this batch sees it: read on first use.
HeldList& Held(std::string_view path) {
  auto [it, made] = HeldLists().try_emplace(KeyOf(path));
  if (made) {
    it->second.path = std::string(path);
    it->second.exists = FileExists(path) && ReadWholeFile(path, it->second.text);
  }
  return it->second;
}

std::size_t NextLineStart(const std::string& text, std::size_t p) {
  const int next = NextLineOffset(std::string_view(text).substr(p));
  return next < 0 ? text.size() : p + static_cast<std::size_t>(next);
}

// Adds the file entries of the lines from `p` on (a line start) to `out`.
void ScanEntries(const std::string& text, std::size_t p, std::vector<IndexedEntry>& out) {
  bool non_entry = true;
  std::string name;
  while (p < text.size()) {
    const int r = ParseEntryFileName(std::string_view(text).substr(p), name, non_entry);
    if (r != 1 && r != -1) {
      p = NextLineStart(text, p);
      continue;
    }
    const std::size_t line_start = p;
    p = NextLineStart(text, p);
    while (p < text.size()) {
      const char c = text[p];
      const bool belongs = non_entry ? (c == '-' || c == ' ' || c == '\t' || c == '\r' || c == '\n')
                                     : (c == ' ' || c == '\t');
      if (!belongs) break;
      p = NextLineStart(text, p);
    }
    if (r == 1 && !non_entry) {
      out.push_back({static_cast<uint32_t>(line_start), static_cast<uint32_t>(p - line_start), name,
                     UpperCaseStr(ExtractFileName(name))});
    }
  }
}

// A generated header ends each of its lines with the marker: entries start behind its last
// line in the list's first block.
void IndexList(HeldList& held) {
  held.entries.clear();
  const std::string& text = held.text;
  std::size_t p = 0;
  const std::string_view first(text.data(), std::min(text.size(), kHeaderScanSize));
  const std::size_t header = first.rfind(kGeneratedLineEnd);
  if (header != std::string_view::npos) p = header + kGeneratedLineEnd.size();
  held.late_marker = text.size() > kHeaderScanSize &&
                     text.find(kGeneratedLineEnd, kHeaderScanSize - kGeneratedLineEnd.size() + 1) !=
                         std::string::npos;
  ScanEntries(text, p, held.entries);
  held.indexed = true;
}

bool EndsWithBreak(std::string_view text) {
  return !text.empty() && (text.back() == '\r' || text.back() == '\n');
}

void MakeBackup(const HeldList& list, bool backup) {
  if (!backup || !list.exists || FileExists(BackupName())) return;
  CopyOrMoveFile(list.path, BackupName(), false, false, false);
}

void FormBackupName(std::string_view path) {
  std::string dir, name, ext;
  SplitFileName(path, dir, name, ext);
  BackupName() = dir + name + ".###";
}

}  // namespace

ListEditBuffers& ListEdit() {
  static ListEditBuffers buffers;
  return buffers;
}

const std::string& CutBackupName() { return BackupName(); }

std::string FindListEntry(std::string_view list_file, std::string_view file_path, uint32_t& start,
                          uint32_t& length, bool copy) {
  start = 0;
  length = 0;
  const std::string wanted = UpperCaseStr(ExtractFileName(file_path));
  HeldList& held = Held(list_file);
  if (held.exists && !wanted.empty()) {
    if (!held.indexed) IndexList(held);
    for (const IndexedEntry& e : held.entries) {
      if (e.removed || e.bare != wanted) continue;
      start = e.start;
      length = e.length;
      if (copy) ListEdit().entry_text = held.text.substr(e.start, e.length);
      return e.name;
    }
  }
  if (FileExists(file_path)) return ExtractFileName(file_path);
  return {};
}

bool CutFileRange(std::string_view path, uint32_t start, uint32_t length, bool backup) {
  FormBackupName(path);
  HeldList& held = Held(path);
  if (!held.exists) return true;
  MakeBackup(held, backup);
  if (length == 0) return true;
  if (static_cast<std::size_t>(start) + length > held.text.size()) return false;
  held.text.erase(start, length);
  held.changed = true;
  if (held.indexed && !held.late_marker) {
    auto it = std::find_if(held.entries.begin(), held.entries.end(), [&](const IndexedEntry& e) {
      return !e.removed && e.start >= start;
    });
    if (it != held.entries.end() && it->start == start && it->length == length) {
      it->removed = true;
      for (++it; it != held.entries.end(); ++it) it->start -= length;
      return true;
    }
  }
  held.indexed = false;
  return true;
}

void AppendToList(std::string_view list_file, std::string_view text) {
  HeldList& held = Held(list_file);
  if (!held.text.empty() && !EndsWithBreak(held.text)) held.text += "\r\n";
  const std::size_t old_size = held.text.size();
  held.text += text;
  if (!EndsWithBreak(text)) held.text += "\r\n";
  held.exists = true;
  held.changed = true;
  // The appended lines start with a name, so they form entries of their own.
  const std::size_t look_from = old_size >= 4 ? old_size - 4 : 0;
  if (held.indexed && !held.late_marker &&
      held.text.find(kGeneratedLineEnd, look_from) == std::string::npos) {
    ScanEntries(held.text, old_size, held.entries);
  } else {
    held.indexed = false;
  }
}

int MoveFileWithEntry(std::string_view source, std::string_view destination,
                      std::string_view destination_list, std::string_view source_list,
                      uint32_t start, uint32_t length, uint32_t desc_col, bool backup) {
  if (FileExists(source)) {
    const int r = CopyOrMoveFile(source, destination, true, true, true);
    if (r != kCopyDone) {
      WriteLogLine('!', "Error moving file (" + std::string(source) + ")");
      switch (r) {
        case kCopySourceNotOpened: WriteLogLine('=', "Can't open source"); break;
        case kCopySizesDiffer:
          WriteLogLine('=', "Not enough space on " + ExtractDir(destination));
          break;
        case kCopySameFile: WriteLogLine('=', "Source and destination are one file"); break;
        default: WriteLogLine('=', "Can't create destination"); break;
      }
      return r;
    }
  }
  // The entry's text is taken before any list changes.
  std::string entry = length > 0 ? ListEdit().entry_text : std::string();
  if (!source_list.empty()) CutFileRange(source_list, start, length, backup);
  uint32_t old_start = 0, old_length = 0;
  if (!FindListEntry(destination_list, destination, old_start, old_length, false).empty() &&
      old_length > 0)
    CutFileRange(destination_list, old_start, old_length, backup);
  if (desc_col > entry.size()) desc_col = static_cast<uint32_t>(entry.size());
  const std::string padded =
      PadStr(ExtractFileName(destination), Cfg().file_name_width + 1, 0);
  AppendToList(destination_list, padded + entry.substr(desc_col));
  if (!backup) {
    FormBackupName(destination_list);
    if (FileExists(BackupName())) DeleteFileForce(BackupName());
  }
  return 0;
}

void RewriteListEntry(std::string_view list_file, uint32_t start, uint32_t length,
                      std::string_view head, std::string_view description, bool backup) {
  CutFileRange(list_file, start, length, backup);
  AppendToList(list_file, std::string(head) + std::string(description));
}

int FlushListEdits() {
  int failed = 0;
  for (auto& [key, held] : HeldLists()) {
    if (!held.changed) continue;
    AtomicReplace out;
    int rc = out.Open(held.path);
    if (rc >= 0) rc = out.Write(held.text);
    if (rc >= 0) rc = out.Commit();
    if (rc < 0) {
      out.Abort();
      WriteLogLine('!', "Can't write " + held.path + ", it stays as it was");
      ++failed;
    }
  }
  HeldLists().clear();
  return failed;
}

void DropListEdits() { HeldLists().clear(); }
