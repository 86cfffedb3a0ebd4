/*
 * Finds files whose key was already stored by an earlier area. CheckAreaDupes looks up the
 * entries' keys in a hash index in memory, registers each match in a group that belongs to the
 * stored record, and then appends the entries without a match to a buffer. Records become visible
 * to the index only when AccessDupeFile writes that buffer to the work file. AllocateDupeBuffer
 * has to come first, and the groups can be read through SelectDupeGroup and SelectDupeEntry until
 * DisposeDupeGroups. A failed read or write switches the check off.
 */
#include "filebase/dupe_check.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "console/run_display.h"
#include "console/status_windows.h"
#include "filebase/area_list_state.h"
#include "foundation/area_records.h"
#include "foundation/dos_files.h"
#include "foundation/file_base_state.h"
#include "foundation/file_entry.h"
#include "foundation/list_records.h"
#include "foundation/program_hooks.h"
#include "foundation/settings.h"
#include "platform/dos_errors.h"
#include "services/semaphores.h"

namespace {

// A record starts with the name at byte 0 and the key at byte 13, each a length byte followed by
// its characters. Four numbers of 4 bytes follow, the last one ending just before byte 42.
constexpr std::size_t kKeyOffset = 13;
constexpr std::size_t kSizeOffset = 26;
constexpr std::size_t kStampOffset = 30;
constexpr std::size_t kAreaOffset = 34;
constexpr std::size_t kDivisionOffset = 38;

// Stores the lowest byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
// GetNumber relies on the same order.
void PutNumber(DupeRec& rec, std::size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) rec.bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetNumber(const DupeRec& rec, std::size_t at) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(rec.bytes[at + i]) << (8 * i);
  return value;
}

// A text longer than kDupeNameSize is cut without notice, so that it cannot run into the next
// field.
void PutText(DupeRec& rec, std::size_t at, std::string_view text) {
  const std::size_t n = std::min(text.size(), kDupeNameSize);
  rec.bytes[at] = static_cast<uint8_t>(n);
  std::memcpy(&rec.bytes[at + 1], text.data(), n);
}

std::string GetText(const DupeRec& rec, std::size_t at) {
  // The length byte may come from the work file, so it is limited again before it is used as a
  // count.
  const std::size_t n = std::min<std::size_t>(rec.bytes[at], kDupeNameSize);
  return std::string(reinterpret_cast<const char*>(&rec.bytes[at + 1]), n);
}

// The place of a record in its store; the map is rebuilt when the store has grown.
template <typename Rec>
uint32_t OrdinalIn(const std::vector<std::unique_ptr<Rec>>& store,
                   std::unordered_map<const void*, uint32_t>& map, const Rec* rec) {
  if (rec == nullptr) return kNoDupeOrdinal;
  auto it = map.find(rec);
  // A remembered place counts only if the store still holds this very record there. Otherwise the
  // whole map is built anew, which also drops pointers of records that are gone.
  if (it == map.end() || it->second >= store.size() || store[it->second].get() != rec) {
    map.clear();
    for (std::size_t i = 0; i < store.size(); ++i) map[store[i].get()] = static_cast<uint32_t>(i);
    it = map.find(rec);
  }
  return it == map.end() ? kNoDupeOrdinal : it->second;
}

bool CheckIsOn(const DupeCheckState& s) { return !s.switched_off && (s.mode == 2 || s.mode == 3); }

// A failed read or write of the work file: the check is off for the rest of the run, and
// nothing pending is written.
void SwitchOff(DupeCheckState& s, const char* what, int result) {
  // Moving the buffer to the end of the stored records with nothing valid in it discards the
  // pending ones. This happens even when the check is already off; the message below appears only
  // once.
  s.valid = 0;
  s.position = 0;
  s.buffer_start = s.stored_end;
  if (s.switched_off || s.mode == 1) return;
  s.switched_off = true;
  // A result that is not negative carries no error code, so it is reported as a full disk.
  const int code = result < 0 ? -result : kDosDiskFull;
  const std::string text = std::string("Error ") + what +
                           " TABULON.DUP, Rc: " + std::to_string(code) + ", dupecheck disabled.";
  LogLine('!', text);
  Display().WriteMain(text + "\r\n");
}

// Records lie end to end from byte 0, so record n starts at n * kDupeRecSize.
uint32_t RecordNumber(uint32_t position) { return position / static_cast<uint32_t>(kDupeRecSize); }

// FNV-1a of the key's bytes.
uint32_t KeyHash(std::string_view key) {
  uint32_t hash = 2166136261u;
  // Without the cast a character above 127 could be sign-extended and change the upper bits of the
  // hash.
  for (const char c : key) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  return hash;
}

// The number of the key's head in the index, or kNoDupeOrdinal. A key longer than a record
// holds is never stored, so it never matches.
uint32_t FindKey(const DupeCheckState& s, std::string_view key, uint32_t hash) {
  // The test for an empty table must come before the mask is formed, since a size of 0 minus 1
  // would give a mask that reaches far outside it.
  if (key.size() > kDupeNameSize || s.key_slots.empty()) return kNoDupeOrdinal;
  // The table has 1024 slots or a doubling of that, so the mask does the work of a modulus.
  const std::size_t mask = s.key_slots.size() - 1;
  // Linear probing: the search goes on from slot to slot, wrapping at the end, until the key or an
  // empty slot turns up. It ends because AddKey keeps at least half of the slots empty. A slot
  // holds the head's number plus 1, so that 0 can mean empty.
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const uint32_t slot = s.key_slots[i];
    if (slot == 0) return kNoDupeOrdinal;
    const DupeKeyHead& head = s.key_heads[slot - 1];
    if (head.hash == hash && head.length == key.size() &&
        std::memcmp(head.text.data(), key.data(), key.size()) == 0)
      return slot - 1;
  }
}

// Takes the first empty slot without comparing keys. The caller makes sure that the key is new and
// that a slot is free.
void PutKeySlot(DupeCheckState& s, uint32_t hash, uint32_t head) {
  const std::size_t mask = s.key_slots.size() - 1;
  std::size_t i = hash & mask;
  while (s.key_slots[i] != 0) i = (i + 1) & mask;
  s.key_slots[i] = head + 1;
}

// A new key whose first stored record is `record`; the table doubles before it is half full.
void AddKey(DupeCheckState& s, std::string_view key, uint32_t hash, uint32_t record) {
  // With 1024 slots the 512th key still fits, as 512 * 2 is not above 1024; the 513th gives 1026
  // and the table grows to 2048. All heads are then placed again, because their slots depend on
  // the table's size.
  if ((s.key_heads.size() + 1) * 2 > s.key_slots.size()) {
    s.key_slots.assign(std::max<std::size_t>(1024, s.key_slots.size() * 2), 0);
    for (std::size_t h = 0; h < s.key_heads.size(); ++h)
      PutKeySlot(s, s.key_heads[h].hash, static_cast<uint32_t>(h));
  }
  DupeKeyHead head;
  // The length is not checked here: the key must not exceed kDupeNameSize, which
  // IndexWrittenRecords ensures.
  std::memcpy(head.text.data(), key.data(), key.size());
  head.length = static_cast<uint8_t>(key.size());
  head.hash = hash;
  head.first = head.last = record;
  s.key_heads.push_back(head);
  PutKeySlot(s, hash, static_cast<uint32_t>(s.key_heads.size() - 1));
}

// The records of the buffer written just now that lie beyond the records stored before go
// into the key index.
void IndexWrittenRecords(DupeCheckState& s, uint32_t from, uint32_t to) {
  // The links must exist before the loop, which writes to them by record number.
  if (RecordNumber(to) > s.records.size()) s.records.resize(RecordNumber(to));
  for (uint32_t at = from; at + kDupeRecSize <= to; at += kDupeRecSize) {
    // A record stored earlier is already in its chain. Linking it a second time could make the
    // chain point back to itself, and the walk in CheckAreaDupes would not end.
    if (at < s.stored_end) continue;
    const uint8_t* bytes = &s.buffer[at - from];
    const std::string_view key(reinterpret_cast<const char*>(bytes + kKeyOffset + 1),
                               std::min<std::size_t>(bytes[kKeyOffset], kDupeNameSize));
    if (key.empty()) continue;  // an empty key never matches
    const uint32_t record = RecordNumber(at);
    const uint32_t hash = KeyHash(key);
    const uint32_t head = FindKey(s, key, hash);
    if (head == kNoDupeOrdinal) {
      AddKey(s, key, hash, record);
    } else {
      // The new record goes behind the last one with its key, so a chain runs in file order and is
      // extended without walking it.
      s.records[s.key_heads[head].last].next = record;
      s.key_heads[head].last = record;
    }
  }
}

// The group registered against the stored record at `position`, or nullptr.
DupeGroupRec* GroupAt(const DupeCheckState& s, uint32_t position) {
  // Group numbers are kept per record, so finding the group takes no search through the list.
  const uint32_t record = RecordNumber(position);
  if (record >= s.records.size() || s.records[record].group == kNoDupeOrdinal) return nullptr;
  return s.groups[s.records[record].group].get();
}

// Keeps a text of a duplicate in the pool; its place.
uint32_t KeepText(DupeCheckState& s, std::string_view text) {
  // Callers keep the offset rather than a pointer, because the pool may move in memory as it
  // grows.
  const auto at = static_cast<uint32_t>(s.texts.size());
  s.texts.append(text);
  return at;
}

}  // namespace

DupeRec MakeDupeRec(std::string_view name, std::string_view key, int32_t size, uint32_t stamp,
                    uint32_t area_ordinal, uint32_t division_ordinal) {
  DupeRec rec;
  PutText(rec, 0, name);
  PutText(rec, kKeyOffset, key);
  PutNumber(rec, kSizeOffset, static_cast<uint32_t>(size));
  PutNumber(rec, kStampOffset, stamp);
  PutNumber(rec, kAreaOffset, area_ordinal);
  PutNumber(rec, kDivisionOffset, division_ordinal);
  return rec;
}

std::string DupeRecName(const DupeRec& rec) { return GetText(rec, 0); }
std::string DupeRecKey(const DupeRec& rec) { return GetText(rec, kKeyOffset); }
int32_t DupeRecSize(const DupeRec& rec) {
  return static_cast<int32_t>(GetNumber(rec, kSizeOffset));
}
uint32_t DupeRecStamp(const DupeRec& rec) { return GetNumber(rec, kStampOffset); }
uint32_t DupeRecAreaOrdinal(const DupeRec& rec) { return GetNumber(rec, kAreaOffset); }
uint32_t DupeRecDivisionOrdinal(const DupeRec& rec) { return GetNumber(rec, kDivisionOffset); }

// An ordinal outside the store, as a record without a known area may carry, gives nullptr.
AreaRec* AreaOfOrdinal(const AreaFileState& areas, uint32_t ordinal) {
  const auto& store = areas.area_store;
  return ordinal < store.size() ? store[ordinal].get() : nullptr;
}

DivisionRec* DivisionOfOrdinal(const AreaFileState& areas, uint32_t ordinal) {
  const auto& store = areas.division_store;
  return ordinal < store.size() ? store[ordinal].get() : nullptr;
}

const std::vector<std::unique_ptr<DupeGroupRec>>& DupeGroupList(const DupeCheckState& s) {
  return s.groups;
}
const DupeRec& DupeRecImage(const DupeCheckState& s) { return s.image; }
uint32_t DupeLastRecordPosition(const DupeCheckState& s) { return s.record_offset; }

// Sets up the buffer but leaves the file positions alone; AccessDupeFile with mode 0 sets those to
// the start.
void AllocateDupeBuffer(DupeCheckState& s, uint8_t mode) {
  s.mode = mode;
  s.buffer.assign(kDupeBufferSize, 0);
  s.switched_off = false;  // a run's check starts on, as configured
}

bool HasDupeList(const ListDefState& lists) { return lists.dupe_list_defined; }

bool DupeCheckIsOn(const DupeCheckState& s) { return CheckIsOn(s); }

// Unlike SwitchOff this logs nothing and leaves the buffer and its positions as they are.
void SwitchOffDupeCheck(DupeCheckState& s) { s.switched_off = true; }

// Mode 0 rewinds, 1 reads the next block, 2 writes the pending records, and any other value closes
// and deletes the file and frees the buffer. The result is 0 when there was nothing to read or
// write or the access failed, else 1. Only a failed access switches the check off.
uint8_t AccessDupeFile(DupeCheckState& s, DosFile& file, int mode) {
  switch (mode) {
    case 0:
      s.record_offset = 0;
      s.buffer_start = 0;
      s.position = 0;
      s.valid = 0;
      s.last_read = 0;
      s.size_at_rewind = file.IsOpen() ? GetOpenFileSize(file) : 0;
      return 1;
    case 1: {
      // Advances by the bytes consumed, not by the bytes read: a record cut off at the end of the
      // buffer is read again from its first byte.
      s.buffer_start += s.position;
      s.position = 0;
      s.valid = 0;
      s.last_read = 0;
      if (!file.IsOpen() || s.buffer.empty() || s.buffer_start >= s.stored_end) return 0;
      // Only whole records stored by this run are read, never what a failed write left.
      const uint32_t count = std::min<uint32_t>(kDupeBufferSize, s.stored_end - s.buffer_start);
      int result = SeekFileFrom(file, static_cast<int32_t>(s.buffer_start), kSeekFromStart);
      if (result >= 0) result = ReadFileBlock(file, s.buffer.data(), static_cast<uint16_t>(count));
      // The range was limited to stored records, so reading 0 bytes here is an error and not the
      // end of the file.
      if (result <= 0) {
        SwitchOff(s, "reading", result < 0 ? result : -kDosUnknownError);
        return 0;
      }
      s.last_read = static_cast<uint32_t>(result);
      s.valid = s.last_read;
      return 1;
    }
    case 2: {
      if (s.valid == 0 || !file.IsOpen()) {
        s.position = 0;
        s.valid = 0;
        return 0;
      }
      int result = SeekFileFrom(file, static_cast<int32_t>(s.buffer_start), kSeekFromStart);
      if (result >= 0)
        result = WriteFileBlock(file, s.buffer.data(), static_cast<uint16_t>(s.valid));
      // A short write counts as a failure too, and stored_end then stays where it was.
      if (result < 0 || static_cast<uint32_t>(result) != s.valid) {
        SwitchOff(s, "writing", result < 0 ? result : -kDosDiskFull);
        return 0;
      }
      const uint32_t end = s.buffer_start + s.valid;
      // Must run before stored_end moves, since it tells new records from old ones by the previous
      // value, and before the buffer is used again, since it takes the keys from there.
      IndexWrittenRecords(s, s.buffer_start, end);
      s.stored_end = std::max(s.stored_end, end);
      s.buffer_start = end;
      s.position = 0;
      s.valid = 0;
      return 1;
    }
    default:
      if (file.IsOpen()) {
        const std::string name = file.name;
        CloseFileChecked(file);
        DeleteFileForce(name);
      }
      // Swapping with an empty vector gives the memory back, which clear() need not do.
      std::vector<uint8_t>().swap(s.buffer);
      s.valid = s.position = 0;
      return 1;
  }
}

// Walks the stored records in file order, beginning where AccessDupeFile with mode 0 put it. The
// record is left in s.image and its position in s.record_offset, the two things RegisterDupe works
// from.
uint8_t ReadNextDupeRec(DupeCheckState& s, DosFile& file) {
  // Refills the buffer as soon as less than a whole record is left in it.
  if (s.valid == 0 || s.valid < s.position + kDupeRecSize) {
    if (AccessDupeFile(s, file, 1) == 0) return 0;
    if (s.valid < kDupeRecSize) return 0;
  }
  std::memcpy(s.image.bytes.data(), &s.buffer[s.position], kDupeRecSize);
  s.record_offset = s.buffer_start + s.position;
  s.position += kDupeRecSize;
  return 1;
}

// Adds the entry to the buffer only. It can be found by FindKey once the buffer has been written,
// either here when the next record no longer fits or by the caller through mode 2.
void AppendDupeRec(DupeCheckState& s, DosFile& file, const AreaFileState& areas,
                   const FileEntryRec& entry, const AreaContext& where) {
  if (!CheckIsOn(s) || s.buffer.empty() || !file.IsOpen()) return;
  while (s.position < s.valid) s.position += kDupeRecSize;
  // New records go after every stored one: a buffer that ends before the stored records end
  // (a read that stopped early) starts again at their end instead of writing over them.
  if (s.buffer_start + s.valid < s.stored_end) {
    s.buffer_start = s.stored_end;
    s.position = s.valid = 0;
  }
  if (s.valid + kDupeRecSize > kDupeBufferSize) {
    AccessDupeFile(s, file, 2);
    // The write may have failed and switched the check off; the entry is then dropped.
    if (!CheckIsOn(s)) return;
  }
  s.image =
      MakeDupeRec(entry.file_name, entry.dupe_key, entry.size, entry.stamp,
                  OrdinalIn(areas.area_store, s.area_ordinal, where.area),
                  OrdinalIn(areas.division_store, s.division_ordinal, where.division));
  // The position stays on the new record instead of behind it; the loop at the top steps over it
  // in the next call.
  s.position = s.valid;
  std::memcpy(&s.buffer[s.position], s.image.bytes.data(), kDupeRecSize);
  s.valid += kDupeRecSize;
}

// Reads one stored record into s.image without disturbing the buffer, unless it fails. A position
// beyond the stored records, which includes those still pending, is treated as a failed read and
// ends the check.
bool ReadDupeRecAt(DupeCheckState& s, DosFile& file, uint32_t position) {
  if (!file.IsOpen() || position + kDupeRecSize > s.stored_end) {
    SwitchOff(s, "reading", -kDosUnknownError);
    return false;
  }
  const int64_t result = ReadFileBytesAt(file, s.image.bytes.data(), kDupeRecSize, position);
  if (result != static_cast<int64_t>(kDupeRecSize)) {
    SwitchOff(s, "reading", result < 0 ? static_cast<int>(result) : -kDosUnknownError);
    return false;
  }
  s.record_offset = position;
  return true;
}

// Expects s.record_offset to be the position of the stored record that the entry matches. If that
// record has no group yet, s.image must hold it as well, because the new group's directory comes
// from its area.
void RegisterDupe(DupeCheckState& s, const AreaFileState& areas, FileEntryRec& entry,
                  const AreaContext& where, ListRec* list) {
  entry.dupe_found = true;
  DupeEntryRec dupe;
  const std::string_view name = entry.file_name;
  const std::string_view directory = entry.directory;
  dupe.name_length = static_cast<uint32_t>(name.size());
  dupe.name_at = KeepText(s, name);
  // Duplicates registered one after another often share a directory, so its text is added only
  // when it differs from the last one: ten in a row from the same directory keep one copy.
  if (s.last_directory_length != directory.size() ||
      std::string_view(s.texts).substr(s.last_directory_at, s.last_directory_length) !=
          directory) {
    s.last_directory_at = KeepText(s, directory);
    s.last_directory_length = static_cast<uint32_t>(directory.size());
  }
  dupe.directory_at = s.last_directory_at;
  dupe.directory_length = s.last_directory_length;
  dupe.size = entry.size;
  dupe.stamp = entry.stamp;
  dupe.area = where.area;
  dupe.division = where.division;

  if (DupeGroupRec* group = GroupAt(s, s.record_offset)) {
    group->entries.push_back(dupe);
  } else {
    auto made = std::make_unique<DupeGroupRec>();
    made->record_position = s.record_offset;
    // When the area cannot be found the group's directory stays empty.
    if (const AreaRec* area = AreaOfOrdinal(areas, DupeRecAreaOrdinal(s.image)))
      made->directory = area->download_dir;
    made->entries.push_back(dupe);
    const uint32_t record = RecordNumber(s.record_offset);
    if (record >= s.records.size()) s.records.resize(record + 1);
    // The list's size before the push is the index the new group will get.
    s.records[record].group = static_cast<uint32_t>(s.groups.size());
    s.groups.push_back(std::move(made));
  }

  if (list != nullptr) {
    list->stats.files += 1;
    list->stats.bytes += entry.size;
  }
}

// Works in three passes: collect the matches, register them, then store the entries that had none.
// As storing comes last, entries of the same area are not compared with each other.
DupeAreaResult CheckAreaDupes(const Settings& settings, DupeCheckState& s, DosFile& file,
                              const AreaFileState& areas, const AreaListState& lists,
                              const AreaContext& where, ListRec* list,
                              const DupeEntryTest& takes, IdleTime& idle) {
  DupeAreaResult result;
  if (!CheckIsOn(s)) return result;
  RecheckSemaphores(settings, idle);
  Display().StartProgress(HighlightedLabel("DUP "), "", StatusWindow::kLeft);

  const auto& entries = lists.entries;
  std::vector<bool> taken(entries.size(), false);
  // Matches as (record position, entry index): sorted, they come in the order of comparing
  // every stored record, in file order, with every entry of the area, in list order.
  std::vector<std::pair<uint32_t, uint32_t>> matches;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const FileEntryRec& entry = *entries[i];
    // The caller's test is asked last, only about real files with a size and a key. Its answer is
    // kept in `taken` for the storing pass.
    if (entry.is_comment || entry.size <= 0 || entry.dupe_key.empty() || !takes(entry)) continue;
    taken[i] = true;
    const std::string_view key = entry.dupe_key;
    const uint32_t head = FindKey(s, key, KeyHash(key));
    if (head == kNoDupeOrdinal) continue;
    // One entry can match several records. If two files of one area share a new key, both are
    // stored; a file with that key in a later area then joins two groups and adds 2 to
    // result.files.
    for (uint32_t record = s.key_heads[head].first; record != kNoDupeOrdinal;
         record = s.records[record].next)
      matches.emplace_back(record * static_cast<uint32_t>(kDupeRecSize), static_cast<uint32_t>(i));
  }
  std::sort(matches.begin(), matches.end());

  const auto found = static_cast<uint32_t>(matches.size());
  uint32_t done = 0;
  for (const auto& [position, index] : matches) {
    if (GroupAt(s, position) == nullptr) {
      // A new group takes its directory from the stored record, read back from the file.
      if (!ReadDupeRecAt(s, file, position)) return result;
    } else {
      // The group already has its directory, so the position is enough and the read is saved.
      s.record_offset = position;
    }
    FileEntryRec& entry = *entries[index];
    RegisterDupe(s, areas, entry, where, list);
    result.files += 1;
    result.bytes += static_cast<uint64_t>(entry.size);
    Display().UpdateProgress(++done, found, StatusWindow::kLeft);
  }

  // A duplicate is not stored, so later files with its key are compared with the records that were
  // there first. The loop stops when a write in AppendDupeRec switches the check off.
  for (std::size_t i = 0; i < entries.size() && CheckIsOn(s); ++i)
    if (taken[i] && !entries[i]->dupe_found) AppendDupeRec(s, file, areas, *entries[i], where);
  // Without this write the area's last records would be missing from the index when the next area
  // is checked.
  if (CheckIsOn(s)) AccessDupeFile(s, file, 2);
  return result;
}

// Reads the group's stored record back from the work file, so the file must still be open. The
// view returned belongs to `s` and is overwritten by the next call; on nullptr `where` is
// unchanged.
const DupeItemView* SelectDupeGroup(DupeCheckState& s, DosFile& file, const AreaFileState& areas,
                                    const DupeGroupRec& group, AreaContext& where) {
  if (!ReadDupeRecAt(s, file, group.record_position)) return nullptr;
  where.area = AreaOfOrdinal(areas, DupeRecAreaOrdinal(s.image));
  where.division = DivisionOfOrdinal(areas, DupeRecDivisionOrdinal(s.image));
  s.first_view.name = DupeRecName(s.image);
  s.first_view.directory = group.directory;
  s.first_view.size = DupeRecSize(s.image);
  s.first_view.stamp = DupeRecStamp(s.image);
  return &s.first_view;
}

// Needs no file access, as the entry holds its area and division and its texts lie in the pool. It
// fills a view other than SelectDupeGroup's, so the stored file and its duplicate can be used side
// by side, until the next entry is selected.
const DupeItemView& SelectDupeEntry(DupeCheckState& s, const DupeEntryRec& entry,
                                    AreaContext& where) {
  where.area = entry.area;
  where.division = entry.division;
  DupeItemView& view = s.current_view;
  view.name.assign(s.texts, entry.name_at, entry.name_length);
  view.directory.assign(s.texts, entry.directory_at, entry.directory_length);
  view.size = entry.size;
  view.stamp = entry.stamp;
  return view;
}

void DisposeDupeGroups(DupeCheckState& s) {
  std::vector<std::unique_ptr<DupeGroupRec>>().swap(s.groups);
  std::string().swap(s.texts);
  // These are offsets into the pool just emptied; left as they were, the substr in RegisterDupe
  // could start beyond its end and throw.
  s.last_directory_at = s.last_directory_length = 0;
  // Heads, slots and links refer to each other by number, so they have to go together. After that
  // FindKey finds nothing until new records are written.
  std::vector<uint32_t>().swap(s.key_slots);
  std::vector<DupeKeyHead>().swap(s.key_heads);
  std::vector<DupeRecordLink>().swap(s.records);
}
