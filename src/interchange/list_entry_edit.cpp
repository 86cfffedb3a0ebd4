#include "interchange/list_entry_edit.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "foundation/build_flavour.h"
#include "foundation/description_text.h"
#include "foundation/dos_files.h"
#include "foundation/entry_file_name.h"
#include "foundation/file_base_state.h"
#include "foundation/ext_attr.h"
#include "foundation/line_breaks.h"
#include "foundation/settings.h"
#include "foundation/text_numbers.h"
#include "foundation/text_search.h"
#include "platform/atomic_replace.h"
#include "platform/host_replace.h"
#include "services/file_operations.h"
#include "services/log_file.h"

namespace {

// Generated header lines are looked for in this much of the list's start.
constexpr std::size_t kHeaderScanSize = 32767;
// The bytes that end every line of a generated list header.
constexpr std::string_view kGeneratedLineEnd{"\x16\x05\r\n", 4};

// One file entry of a held list: its bytes and its bare name in upper case.
struct IndexedEntry {
  uint32_t start = 0;    // offset in the held text, which still holds the entries cut so far
  uint32_t length = 0;
  std::string name;      // as the line gives it, upper case
  std::string bare;      // without directory
  bool removed = false;  // cut out of the list; its bytes leave the text when it is written
  uint32_t next_same = 0;  // 1 + the number of the next entry of the same bare name, 0 for none
};

// Sums of the bytes cut out in front of an entry (a Fenwick tree over the entry numbers), so
// the offset of an entry in the list as it now stands is found without moving any text.
class CutBytes {
 public:
  void Reset(std::size_t count) { tree_.assign(count + 1, 0); }
  // One entry more at the end, with nothing cut.
  void Push() {
    const std::size_t i = tree_.size();
    tree_.push_back(Before(i - 1) - Before(i - (i & (~i + 1))));
  }
  void Add(std::size_t index, uint64_t bytes) {
    for (std::size_t i = index + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += bytes;
  }
  // The bytes cut out of the first `count` entries.
  uint64_t Before(std::size_t count) const {
    uint64_t sum = 0;
    for (std::size_t i = count; i > 0; i -= i & (~i + 1)) sum += tree_[i];
    return sum;
  }

 private:
  std::vector<uint64_t> tree_{0};
};

struct HeldList {
  std::string path;   // the name it was first asked for by
  // The list as read with what was appended since. Cut entries stay in it, marked, until the
  // list is written (or an edit that is not the cut of one whole entry needs the plain text),
  // so a batch of cuts moves no text.
  std::string text;
  bool exists = false;
  bool unreadable = false;  // a file stands there that could not be read: it is never replaced
  HostFileVersion seen;     // the file as first found (or missing), or as last written
  bool changed = false;
  // A change other than the cut of an entry that went to another list (an append, a rewrite,
  // the cut of an entry whose file was erased): the list is written in the first pass.
  bool gains = false;
  // The entries cut because they went to another list, as they were cut. The first pass keeps
  // them in the list; only the second, once every list that gains is written, drops them.
  std::vector<std::string> carried_away;
  // The file entries in list order, kept up to date through cuts and appends, so a batch of
  // commands scans the list once instead of once per command. Without an index the text holds
  // no cut entries.
  bool indexed = false;
  bool late_marker = false;  // a header marker behind the first block: every change re-scans
  std::vector<IndexedEntry> entries;
  // Bare name -> 1 + the number of its first and of its last entry (the others are chained
  // through next_same).
  std::unordered_map<std::string, std::pair<uint32_t, uint32_t>> by_name;
  CutBytes cut;
  uint64_t cut_total = 0;  // bytes of the cut entries still in the text
};

// A file moved by MoveFileWithEntry in this batch, with the list its entry went to.
struct MadeMove {
  std::string source, destination;
  std::string target_key;  // KeyOf the destination list
};

}  // namespace

// What one batch holds: its lists by KeyOf their path, the files it moved, and the backup name
// its last cut formed.
struct ListEditBatch {
  std::map<std::string, HeldList> lists;
  std::vector<MadeMove> moves;
  std::string backup_name;
};

namespace {

std::string KeyOf(std::string_view path) {
  std::string key = UpperCaseStr(path);
  for (char& c : key)
    if (c == '/') c = '\\';
  return key;
}

// Reads a whole file into one buffer of its size; false when it cannot be opened or read.
bool ReadWholeFile(std::string_view name, std::string& text) {
  text.clear();
  DosFile file;
  if (OpenExistingFile(file, name, kModeRead) < 0) return false;
  const uint64_t size = GetOpenFileSize(file);
  text.resize(static_cast<std::size_t>(size));
  std::size_t done = 0;
  while (done < text.size()) {
    const std::size_t want = std::min<std::size_t>(text.size() - done, 65535);
    const int got = ReadFileBlock(file, text.data() + done, static_cast<uint16_t>(want));
    if (got < 0) return false;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  text.resize(done);
  // What the file grew by meanwhile.
  char block[8192];
  for (;;) {
    const int got = ReadFileBlock(file, block, sizeof block);
    if (got < 0) return false;
    if (got == 0) break;
    text.append(block, static_cast<std::size_t>(got));
  }
  return true;
}

// The list as this batch sees it: read on first use. Its state is taken before it is read, so
// a change made while it is read counts as a change made later. A temporary that a killed run
// left beside it goes first: it may be a second link to the list itself, and its removal
// would change the list's state.
HeldList& Held(ListEditBatch& batch, std::string_view path) {
  auto [it, made] = batch.lists.try_emplace(KeyOf(path));
  if (made) {
    HeldList& held = it->second;
    held.path = std::string(path);
    RemoveStaleTemporariesBeside(path);
    held.seen = HostFileVersionOf(path);
    if (held.seen.exists) {
      held.exists = FileExists(path) && ReadWholeFile(path, held.text);
      held.unreadable = !held.exists;
      if (held.unreadable) held.text.clear();
    }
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

void AddToNameIndex(HeldList& held, std::size_t from) {
  held.by_name.reserve(held.entries.size());
  for (std::size_t i = from; i < held.entries.size(); ++i) {
    const uint32_t number = static_cast<uint32_t>(i) + 1;
    auto [it, made] = held.by_name.try_emplace(held.entries[i].bare, number, number);
    if (!made) {
      held.entries[it->second.second - 1].next_same = number;
      it->second.second = number;
    }
  }
}

// A generated header ends each of its lines with the marker: entries start behind its last
// line in the list's first block. The text holds no cut entries here.
void IndexList(HeldList& held) {
  held.entries.clear();
  held.by_name.clear();
  const std::string& text = held.text;
  std::size_t p = 0;
  const std::string_view first(text.data(), std::min(text.size(), kHeaderScanSize));
  const std::size_t header = first.rfind(kGeneratedLineEnd);
  if (header != std::string_view::npos) p = header + kGeneratedLineEnd.size();
  held.late_marker = text.size() > kHeaderScanSize &&
                     text.find(kGeneratedLineEnd, kHeaderScanSize - kGeneratedLineEnd.size() + 1) !=
                         std::string::npos;
  ScanEntries(text, p, held.entries);
  AddToNameIndex(held, 0);
  held.cut.Reset(held.entries.size());
  held.cut_total = 0;
  held.indexed = true;
}

// Takes the cut entries out of the text; the index is made again when next needed.
void Materialise(HeldList& held) {
  if (held.cut_total > 0) {
    std::string out;
    out.reserve(held.text.size() - held.cut_total);
    std::size_t from = 0;
    for (const IndexedEntry& e : held.entries) {
      if (!e.removed) continue;
      out.append(held.text, from, e.start - from);
      from = e.start + e.length;
    }
    out.append(held.text, from, std::string::npos);
    held.text = std::move(out);
  }
  held.entries.clear();
  held.by_name.clear();
  held.cut_total = 0;
  held.indexed = false;
}

// Offset of entry i in the list as it now stands.
uint64_t CurrentStart(const HeldList& held, std::size_t i) {
  return held.entries[i].start - held.cut.Before(i);
}

// The end of the list as it now stands, as an offset in the held text: cut entries at the end
// do not count.
std::size_t CurrentEnd(const HeldList& held) {
  std::size_t end = held.text.size();
  for (std::size_t i = held.entries.size(); i > 0; --i) {
    const IndexedEntry& e = held.entries[i - 1];
    if (!e.removed || e.start + e.length != end) break;
    end = e.start;
  }
  return end;
}

bool IsLineBreakByte(char c) { return c == '\r' || c == '\n'; }

bool EndsWithBreak(std::string_view text) { return !text.empty() && IsLineBreakByte(text.back()); }

void MakeBackup(const ListEditBatch& batch, const HeldList& list, bool backup) {
  if (!backup || !list.exists || FileExists(batch.backup_name)) return;
  CopyOrMoveFile(list.path, batch.backup_name, false, false, false);
}

void FormBackupName(ListEditBatch& batch, std::string_view path) {
  std::string dir, name, ext;
  SplitFileName(path, dir, name, ext);
  batch.backup_name = dir + name + ".###";
}

}  // namespace

ListEdits::ListEdits() : batch(std::make_unique<ListEditBatch>()) {}
ListEdits::~ListEdits() = default;

const std::string& CutBackupName(const ListEdits& edits) { return edits.batch->backup_name; }

std::string FindListEntry(ListEdits& edits, std::string_view list_file,
                          std::string_view file_path, uint32_t& start, uint32_t& length,
                          std::string* entry_text) {
  start = 0;
  length = 0;
  const std::string wanted = UpperCaseStr(ExtractFileName(file_path));
  HeldList& held = Held(*edits.batch, list_file);
  if (held.exists && !wanted.empty()) {
    if (!held.indexed) IndexList(held);
    const auto it = held.by_name.find(wanted);
    if (it != held.by_name.end()) {
      for (uint32_t n = it->second.first; n != 0; n = held.entries[n - 1].next_same) {
        const std::size_t i = n - 1;
        const IndexedEntry& e = held.entries[i];
        if (e.removed) continue;
        start = static_cast<uint32_t>(CurrentStart(held, i));
        length = e.length;
        if (entry_text != nullptr) *entry_text = held.text.substr(e.start, e.length);
        return e.name;
      }
    }
  }
  if (FileExists(file_path)) return ExtractFileName(file_path);
  return {};
}

namespace {

// The cut of CutFileRange; `carried` marks an entry that went to another list.
bool CutRange(ListEditBatch& batch, std::string_view path, uint32_t start, uint32_t length,
              bool backup, bool carried) {
  FormBackupName(batch, path);
  HeldList& held = Held(batch, path);
  if (!held.exists) return true;
  MakeBackup(batch, held, backup);
  if (length == 0) return true;
  if (static_cast<uint64_t>(start) + length > held.text.size() - held.cut_total) return false;
  held.changed = true;
  if (!carried) held.gains = true;
  if (held.indexed && !held.late_marker) {
    // The entries' current offsets grow with their number: the first one at `start` that is
    // not cut yet is the one meant, when its length agrees.
    std::size_t lo = 0, hi = held.entries.size();
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (CurrentStart(held, mid) < start) lo = mid + 1; else hi = mid;
    }
    while (lo < held.entries.size() && held.entries[lo].removed && CurrentStart(held, lo) == start)
      ++lo;
    if (lo < held.entries.size() && CurrentStart(held, lo) == start &&
        held.entries[lo].length == length) {
      if (carried) held.carried_away.push_back(held.text.substr(held.entries[lo].start, length));
      held.entries[lo].removed = true;
      held.cut.Add(lo, length);
      held.cut_total += length;
      return true;
    }
  }
  Materialise(held);
  if (carried) held.carried_away.push_back(held.text.substr(start, length));
  held.text.erase(start, length);
  return true;
}

}  // namespace

bool CutFileRange(ListEdits& edits, std::string_view path, uint32_t start, uint32_t length,
                  bool backup) {
  return CutRange(*edits.batch, path, start, length, backup, false);
}

void AppendToList(ListEdits& edits, std::string_view list_file, std::string_view text) {
  HeldList& held = Held(*edits.batch, list_file);
  std::size_t end = CurrentEnd(held);
  // A marker byte near the join could make a header line: then the list is scanned anew.
  const std::size_t near = end >= 3 ? end - 3 : 0;
  const bool marker_bytes =
      text.find_first_of("\x16\x05") != std::string_view::npos ||
      std::string_view(held.text).substr(near, end - near).find_first_of("\x16\x05") !=
          std::string_view::npos;
  if (held.indexed && (held.late_marker || marker_bytes)) {
    Materialise(held);
    end = held.text.size();
  }
  // CR LF goes in front when the list as it stands does not end with a line break (behind
  // cut entries at the end is the same place once they are gone).
  if (end > 0 && !IsLineBreakByte(held.text[end - 1])) held.text += "\r\n";
  const std::size_t old_size = held.text.size();
  held.text += text;
  if (!EndsWithBreak(text)) held.text += "\r\n";
  held.exists = true;
  held.changed = true;
  held.gains = true;
  if (held.indexed) {
    // The appended lines start with a name, so they form entries of their own.
    const std::size_t first_new = held.entries.size();
    ScanEntries(held.text, old_size, held.entries);
    AddToNameIndex(held, first_new);
    for (std::size_t i = first_new; i < held.entries.size(); ++i) held.cut.Push();
  }
}

int MoveFileWithEntry(ListEdits& edits, std::string_view source, std::string_view destination,
                      std::string_view destination_list, std::string_view source_list,
                      uint32_t start, uint32_t length, std::string_view entry_text,
                      uint32_t desc_col, bool backup) {
  // A file without entry brings the description of its .COMMENTS attribute, read before the
  // move (a copy to another file system does not carry attributes), bounded by the room the
  // padded name and the final line break leave in one entry.
  const std::string padded = PadStr(ExtractFileName(destination), kEntryNameWidth + 1, 0);
  std::string entry = length > 0 ? std::string(entry_text) : std::string();
  // Each name is resolved once; every look below reads the disk anew.
  const ResolvedPath from = ResolveDosPath(source);
  const ResolvedPath to = ResolveDosPath(destination);
  // (The file may stand at the destination already: a run stopped after the move.)
  const bool source_there = FileExists(from);
  const std::string_view carrier = source_there ? source : destination;
  if (!kDosFlavour && length == 0 && FileExists(source_there ? from : to)) {
    const std::size_t taken = padded.size() + 2;
    std::string text;
    if (kCommentsTextRoom > taken &&
        ReadCommentsEA(carrier, text, kCommentsTextRoom - taken) == 0 && !text.empty()) {
      CleanControlBytes(text);
      entry = text;
      desc_col = 0;
    }
  }
  if (FileExists(from)) {
    const int r = CopyOrMoveFile(from, to, true, true, true);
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
    edits.batch->moves.push_back(
        {std::string(source), std::string(destination), KeyOf(destination_list)});
  }
  if (!source_list.empty()) CutRange(*edits.batch, source_list, start, length, backup, true);
  uint32_t old_start = 0, old_length = 0;
  if (!FindListEntry(edits, destination_list, destination, old_start, old_length).empty() &&
      old_length > 0)
    CutFileRange(edits, destination_list, old_start, old_length, backup);
  if (desc_col > entry.size()) desc_col = static_cast<uint32_t>(entry.size());
  AppendToList(edits, destination_list, padded + entry.substr(desc_col));
  if (!backup) {
    ListEditBatch& batch = *edits.batch;
    FormBackupName(batch, destination_list);
    if (FileExists(batch.backup_name)) DeleteFileForce(batch.backup_name);
  }
  return 0;
}

void RewriteListEntry(ListEdits& edits, std::string_view list_file, uint32_t start,
                      uint32_t length, std::string_view head, std::string_view description,
                      bool backup) {
  CutFileRange(edits, list_file, start, length, backup);
  AppendToList(edits, list_file, std::string(head) + std::string(description));
}

namespace {

// Writes the held list over the file, when the file is still as it was read (or as this batch
// last wrote it). With `carried` the entries it gave to other lists stay in it, behind the
// rest. False (logged) when it is not written; the file then stays as it is.
bool WriteHeldList(HeldList& held, bool carried) {
  if (held.unreadable) {
    WriteLogLine('!', "Can't read " + held.path + ", it stays as it was");
    return false;
  }
  AtomicReplace out;
  int rc = out.Open(held.path);
  uint64_t written = 0;
  char last = '\n';
  const auto put = [&](std::string_view bytes) {
    if (rc < 0 || bytes.empty()) return;
    rc = out.Write(bytes);
    written += bytes.size();
    last = bytes.back();
  };
  // The text without the cut entries, written piece by piece.
  std::size_t from = 0;
  for (const IndexedEntry& e : held.entries) {
    if (!e.removed) continue;
    put(std::string_view(held.text).substr(from, e.start - from));
    from = e.start + e.length;
  }
  put(std::string_view(held.text).substr(from));
  if (carried) {
    for (const std::string& entry : held.carried_away) {
      if (!IsLineBreakByte(last)) put("\r\n");
      put(entry);
    }
  }
  if (rc >= 0) rc = out.Finish();
  if (rc >= 0) {
    // A list that another program changed after it was read (the BBS adds an upload) is left
    // as it is: nothing of what it wrote is lost, and the control file is taken again later.
    const bool replaces = held.seen.exists;
    if (replaces && !(HostFileVersionOf(held.path) == held.seen)) {
      out.Abort();
      WriteLogLine('!', "List " + held.path + " changed while the control file was carried out, "
                        "left as it is");
      return false;
    }
    rc = replaces ? out.Commit() : out.CommitNew();
    if (rc < 0 && !replaces && HostFileVersionOf(held.path).exists) {
      WriteLogLine('!', "List " + held.path + " was made while the control file was carried "
                        "out, left as it is");
      return false;
    }
  }
  if (rc < 0) {
    out.Abort();
    WriteLogLine('!', "Can't write " + held.path + ", it stays as it was");
    return false;
  }
  // What this batch wrote is what a second write must find there.
  held.seen = HostFileVersionOf(held.path);
  if (held.seen.size != static_cast<int64_t>(written)) held.seen.size = -1;  // changed at once
  held.exists = true;
  return true;
}

}  // namespace

int FlushListEdits(ListEdits& edits) {
  ListEditBatch& batch = *edits.batch;
  int failed = 0;
  std::vector<std::string> failed_keys;
  bool second_pass = false;
  // The first pass: every list that gains gets its new form, still holding what it gave away,
  // so whatever stops the run, each entry stands in one list at least.
  for (auto& [key, held] : batch.lists) {
    second_pass = second_pass || !held.carried_away.empty();
    if (!held.changed || !held.gains) continue;
    if (!WriteHeldList(held, true)) {
      ++failed;
      failed_keys.push_back(key);
    }
  }
  if (failed > 0) {
    // A list that did not take its new entries: the files that went with them go back to
    // where their entries still are (the last move first), and no list gives anything away.
    const std::vector<MadeMove>& moves = batch.moves;
    for (auto m = moves.rbegin(); m != moves.rend(); ++m) {
      if (std::find(failed_keys.begin(), failed_keys.end(), m->target_key) == failed_keys.end())
        continue;
      if (CopyOrMoveFile(m->destination, m->source, false, true, false) == kCopyDone)
        WriteLogLine('-', "File " + ExtractFileName(m->source) + " moved back to " +
                              ExtractDir(m->source));
      else
        WriteLogLine('!', "Can't move " + m->destination + " back to " + ExtractDir(m->source));
    }
  } else if (second_pass) {
    // The new entries are on the disk before any list loses them.
    for (auto& [key, held] : batch.lists)
      if (held.changed && held.gains) SyncDirectoryOf(held.path);
    for (auto& [key, held] : batch.lists) {
      if (held.carried_away.empty()) continue;
      if (!WriteHeldList(held, false)) ++failed;
    }
  }
  batch.lists.clear();
  batch.moves.clear();
  return failed;
}

void DropListEdits(ListEdits& edits) {
  edits.batch->lists.clear();
  edits.batch->moves.clear();
}
