#include "filebase/area_directory.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "filebase/area_list_state.h"
#include "filebase/run_context.h"
#include "foundation/area_records.h"
#include "foundation/dates.h"
#include "foundation/dos_files.h"
#include "services/file_operations.h"
#include "foundation/program_hooks.h"
#include "foundation/selection_matching.h"
#include "foundation/settings.h"
#include "foundation/text_search.h"
#include "platform/host_work_files.h"
#include "template/template_context.h"

namespace {

constexpr char kDatePicture[] = "\x01\x01.\x02\x02.\x03\x03\x03\x03";
constexpr std::string_view kBadNameChars = " \"*+,/:;<=>?[\\]|";

uint16_t SearchAttributes(const Settings& cfg) {
  return static_cast<uint16_t>(kAttrReadOnly | kAttrArchive | cfg.creation_date_flag);
}

// The number of a directory in the claim index; two spellings of one directory get one number.
uint32_t DirNumber(DirClaimIndex& index, std::string_view directory) {
  if (!index.dir_numbers.empty() && directory == index.last_dir) return index.last_number;
  const auto count = static_cast<uint32_t>(index.dir_numbers.size());
  index.last_number = index.dir_numbers.try_emplace(DirIdentity(directory), count).first->second;
  index.last_dir = directory;
  return index.last_number;
}

// A hash of the directory's number and the name, taken eight bytes at a time (an 8.3 name in
// two steps): every file of an area is put in and looked up once or more.
std::size_t SlotHash(uint32_t dir, std::string_view name) {
  constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;
  uint64_t h = ((static_cast<uint64_t>(dir) << 32) | name.size()) * kMix;
  std::size_t at = 0;
  for (; at + 8 <= name.size(); at += 8) {
    uint64_t word = 0;
    std::memcpy(&word, name.data() + at, 8);
    h = (h ^ word) * kMix;
    h ^= h >> 31;
  }
  uint64_t tail = 0;
  std::memcpy(&tail, name.data() + at, name.size() - at);
  h = (h ^ tail) * kMix;
  return static_cast<std::size_t>(h ^ (h >> 29));
}

// The slot of the directory and name: the one holding their newest node, or the free slot where
// it goes.
std::size_t FindSlot(const AreaListState& list, const DirClaimIndex& index, uint32_t dir,
                     std::string_view name) {
  const std::size_t mask = index.slots.size() - 1;
  std::size_t at = SlotHash(dir, name) & mask;
  while (index.slots[at] != 0) {
    const uint32_t node = index.slots[at] - 1;
    if (index.dir_of[node] == dir && list.dir_entries[node]->name == name) break;
    at = (at + 1) & mask;
  }
  return at;
}

// Doubles the slots when they are half used (and makes the first ones).
void GrowSlots(const AreaListState& list, DirClaimIndex& index) {
  if (!index.slots.empty() && (index.used + 1) * 2 <= index.slots.size()) return;
  std::vector<uint32_t> old = std::move(index.slots);
  index.slots.assign(old.empty() ? 64 : old.size() * 2, 0);
  for (uint32_t entry : old) {
    if (entry == 0) continue;
    const uint32_t node = entry - 1;
    index.slots[FindSlot(list, index, index.dir_of[node], list.dir_entries[node]->name)] = entry;
  }
}

const std::string& DownloadDir(const AreaContext& where) {
  static const std::string none;
  const AreaRec* area = where.area;
  return area != nullptr ? area->download_dir : none;
}

std::string DateText(const Settings& cfg, uint32_t stamp) {
  return FormatPackedDate(cfg, stamp, kDatePicture, false, false);
}

}  // namespace

std::string DirIdentity(std::string_view directory) {
  // A drive letter names the root, as in the file layer.
  if (directory.size() >= 2 && directory[1] == ':') directory.remove_prefix(2);
  std::string out;
  out.reserve(directory.size() + 1);
  for (char c : directory) {
    if (c == '\\') c = '/';
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  if (!out.empty() && out.back() != '/') out += '/';
  return out;
}

namespace {

// IsLongFileName of a name without a directory part.
bool IsLongBareName(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  const std::size_t base = dot == std::string_view::npos ? name.size() : dot;
  return base > 8 || name.size() - base > 4;
}

}  // namespace

bool IsLongFileName(std::string_view name) {
  // The name and the extension with its dot, as SplitFileName parts them.
  name.remove_prefix(DirPartLength(name));
  return IsLongBareName(name);
}

bool HasBadNameChar(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == 0) return true;
  if (dot != std::string_view::npos && name.find('.', dot + 1) != std::string_view::npos)
    return true;
  // The bytes no DOS name holds, looked up by value.
  static constexpr std::array<bool, 256> kBad = [] {
    std::array<bool, 256> bad{};
    for (std::size_t u = 0; u < 0x20; ++u) bad[u] = true;
    bad[0x7F] = true;
    for (char c : kBadNameChars) bad[static_cast<unsigned char>(c)] = true;
    return bad;
  }();
  for (char c : name)
    if (kBad[static_cast<unsigned char>(c)]) return true;
  return false;
}

DirEntryRec* AddDirEntry(AreaListState& list, const Settings& cfg, const AreaContext& where,
                         const std::string& directory, const std::string& name, uint32_t stamp,
                         int32_t size) {
  auto node = std::make_unique<DirEntryRec>();
  // The files of a directory come one after the other: the field of the one before is copied
  // (a directory is a text the fields share, looked up by its text only when it changes).
  if (!list.dir_entries.empty() && list.dir_entries.back()->directory == directory)
    node->directory = list.dir_entries.back()->directory;
  else
    node->directory = directory;
  node->name = name;
  node->size = size;
  node->stamp = stamp;
  node->auto_add = IsAutoAddFile(cfg, where, std::string_view(name).substr(DirPartLength(name)));
  const std::string& download = DownloadDir(where);
  node->in_download = directory == download || DirIdentity(directory) == DirIdentity(download);
  DirEntryRec* raw = node.get();
  const auto number = static_cast<uint32_t>(list.dir_entries.size());
  list.dir_entries.push_back(std::move(node));
  DirClaimIndex& index = list.dir_index;
  const uint32_t dir_number = DirNumber(index, directory);
  index.dir_of.push_back(dir_number);
  GrowSlots(list, index);
  uint32_t& slot = index.slots[FindSlot(list, index, dir_number, name)];
  if (slot == 0) {
    index.next.push_back(number);  // a ring of one
    ++index.used;
  } else {
    // Behind the newest, in front of the oldest.
    const uint32_t newest = slot - 1;
    index.next.push_back(index.next[newest]);
    index.next[newest] = number;
  }
  slot = number + 1;
  return raw;
}

DirEntryRec* FindUnclaimedDirEntry(AreaListState& list, const std::string& directory,
                                   std::string_view name, bool& exists) {
  DirClaimIndex& index = list.dir_index;
  exists = false;
  if (index.slots.empty()) return nullptr;
  uint32_t dir_number = index.last_number;
  if (directory != index.last_dir) {
    const auto known = index.dir_numbers.find(DirIdentity(directory));
    if (known == index.dir_numbers.end()) return nullptr;
    dir_number = known->second;
  }
  const uint32_t slot = index.slots[FindSlot(list, index, dir_number, name)];
  exists = slot != 0;
  if (!exists) return nullptr;
  // Claims are never taken back: claimed nodes at the front leave the ring.
  const uint32_t newest = slot - 1;
  uint32_t oldest = index.next[newest];
  while (oldest != newest && list.dir_entries[oldest]->claimed) {
    index.next[newest] = index.next[oldest];
    oldest = index.next[newest];
  }
  DirEntryRec* node = list.dir_entries[oldest].get();
  return node->claimed ? nullptr : node;
}

void ScanAreaDirectory(AreaListState& list, const Settings& cfg, const AreaContext& where,
                       const std::string& directory) {
  list.dir_count = 0;
  FileSearchRec search;
  int rc = StartFileSearch(search, directory + "*.*", SearchAttributes(cfg));
  std::string previous;
  while (rc == 0) {
    if ((search.attr & kAttrDirectory) == 0 && search.name != "." && search.name != "..") {
      const std::string name = UpperCaseStr(search.name);
      // (A name without a bad character has no directory part.)
      if (HasBadNameChar(name) || IsLongBareName(name) || name == previous) {
        // A name DOS cannot hold, or a second file whose name differs only in case.
        LogLine('*', "Illegal filenameformat (" + name + ")");
      } else {
        const int32_t size = search.size > 0x7FFFFFFFu ? 0x7FFFFFFF
                                                       : static_cast<int32_t>(search.size);
        AddDirEntry(list, cfg, where, directory, name, search.stamp, size);
        ++list.dir_count;
      }
      previous = name;
    }
    rc = ContinueFileSearch(search);
  }
  EndFileSearch(search);
}

bool IsAutoAddFile(const Settings& cfg, const AreaContext& where, std::string_view file_name) {
  const SelectionList& items = cfg.auto_add_files_list;
  const AreaRec* area = where.area;
  const DivisionRec* division = where.division;
  auto item_matches = [&](std::size_t& cursor, SelectionPredicate predicate) {
    if (items[cursor].type == kSelectFile)
      return MatchSelectionItem(items, cursor, area, division, file_name, predicate);
    return MatchItemWithFileMask(items, cursor, area, division, file_name, predicate);
  };
  bool selected = false;
  std::size_t plain = 0, negated = 0;
  while (!selected && plain < items.size()) {
    while (plain < items.size()) {
      if (item_matches(plain, IsPlainSelection)) {
        selected = true;
        break;
      }
    }
    while (selected && negated < items.size())
      if (item_matches(negated, IsNegatedSelection)) selected = false;
  }
  return selected;
}

bool IsImportArea(const Settings& cfg, const AreaContext& where) {
  const AreaRec* area = where.area;
  const DivisionRec* division = where.division;
  if (area == nullptr) return false;
  const std::string mask = cfg.import_area_mask.empty() ? "*" : cfg.import_area_mask;
  return MatchPattern(mask, area->tag, division != nullptr ? division->tag : "", false);
}

bool HasWildcard(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) { return c == '?' || c == '*'; });
}

std::string ResolveWildcardName(AreaListState& list, const Settings& cfg,
                                const std::string& name) {
  if (!HasWildcard(name)) return name;
  WildcardWalk& walk = list.wildcard;
  if (!walk.started || walk.pattern != name) {
    walk = WildcardWalk{};
    walk.pattern = name;
    walk.started = true;
  }
  auto matches = [&](const DirEntryRec* node) {
    return !node->claimed && node->in_download &&
           MatchPattern(name, node->name, "", true);
  };

  if (cfg.bbs_wildcard_files == 0) {
    while (walk.resume < list.dir_entries.size()) {
      DirEntryRec* node = list.dir_entries[walk.resume++].get();
      if (matches(node)) {
        node->auto_add = false;
        return node->name;
      }
    }
    return {};
  }

  // NEW: the first call walks the whole list; each call then gives the newest file left. A
  // first remaining match that lies in the future stays chosen, as no file counts as newer.
  if (walk.matches.empty() && walk.resume == 0) {
    for (const auto& node : list.dir_entries) {
      if (!matches(node.get())) continue;
      node->auto_add = false;
      walk.matches.push_back(node.get());
      if (!IsInFuture(node->stamp, cfg.start_unix_time)) walk.newest.push_back(node.get());
    }
    std::stable_sort(walk.newest.begin(), walk.newest.end(),
                     [](const DirEntryRec* a, const DirEntryRec* b) {
                       return DosStampToUnixTime(a->stamp) > DosStampToUnixTime(b->stamp);
                     });
    walk.resume = list.dir_entries.size();
  }
  while (walk.first < walk.matches.size() && walk.matches[walk.first]->claimed) ++walk.first;
  if (walk.first >= walk.matches.size()) return {};
  DirEntryRec* chosen = walk.matches[walk.first];
  if (!IsInFuture(chosen->stamp, cfg.start_unix_time)) {
    while (walk.top < walk.newest.size() && walk.newest[walk.top]->claimed) ++walk.top;
    if (walk.top < walk.newest.size()) chosen = walk.newest[walk.top];
  }
  return chosen->name;
}

std::string NameAsOnDisk(const std::string& directory, const std::string& name) {
  std::string spelled = HostNameOnDisk(directory + name);
  return spelled.empty() ? name : spelled;
}

void GetFileSizeAndStamp(const Settings& cfg, const std::string& path, int32_t& size,
                         uint32_t& stamp) {
  size = 0;
  stamp = 0;
  FileSearchRec search;
  if (StartFileSearch(search, path, SearchAttributes(cfg)) == 0) {
    size = search.size > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(search.size);
    stamp = search.stamp;
  }
  EndFileSearch(search);
}

void CheckFileDate(const Settings& cfg, const ProgramCalls& calls, const AreaContext& where,
                   const std::string& directory, const std::string& name, uint32_t& stamp,
                   IdleTime& idle) {
  if (!IsInFuture(stamp, cfg.start_unix_time)) return;
  LogLine('*', "Bad filedate (" + name + " - " + DateText(cfg, stamp) + ") in Area " +
                   GetAreaFullTag(where.area, where.division));
  if (!cfg.reset_bad_file_date) return;
  const std::string path = directory + name;
  std::string resdate;
  if (calls.archiver_date_command != nullptr) {
    resdate = calls.archiver_date_command(cfg, path, stamp);
  } else {
    int32_t size = 0;
    GetFileSizeAndStamp(cfg, path, size, stamp);
  }
  if (cfg.debug_mode) {
    // A dry run: RESDATE would rewrite the archive, and the file keeps its date too.
    LogLine('*', std::string("Debug mode: date not reset, ") +
                     (resdate.empty() ? "would set to system date" : "would run RESDATE"));
    return;
  }
  if (!resdate.empty()) {
    if (calls.run_archive_command != nullptr)
      calls.run_archive_command(cfg, "^" + resdate, "Reset archive date", path, idle);
    int32_t size = 0;
    GetFileSizeAndStamp(cfg, path, size, stamp);
    if (!IsInFuture(stamp, cfg.start_unix_time)) {
      LogLine('*', "Set to archive date: " + DateText(cfg, stamp));
      return;
    }
  }
  if (TouchFile(path, cfg.creation_date_flag)) {
    int32_t size = 0;
    GetFileSizeAndStamp(cfg, path, size, stamp);
    LogLine('*', "Set to system date " + DateText(cfg, stamp));
  }
}
