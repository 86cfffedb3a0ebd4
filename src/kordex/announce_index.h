// The announce index TBNANNO.IDX: 16-byte records of an upper-case file name and the file's
// date, in name order, which Tabulon's announce check searches to decide which files are new.
//
// Record layout: bytes 0-11 the name NAME.EXT (upper case, no directory, NUL-padded; a name of
// 12 characters has no terminator), bytes 12-15 the date as unsigned seconds since 1970 in
// local time, little-endian. The file holds whole records only, no header or trailer.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "foundation/files.h"
#include "platform/atomic_replace.h"

constexpr std::size_t kIndexNameSize = 12;
constexpr std::size_t kIndexRecordSize = 16;

// AnnounceIndexRec: the record exactly as it lies in the file.
struct AnnounceIndexRec {
  std::array<uint8_t, kIndexRecordSize> bytes{};
};

// A record of the name (at most 12 bytes are taken; callers pass names that fit) and the time.
AnnounceIndexRec MakeIndexRec(std::string_view name, uint32_t time);
// The name (bytes before the first NUL, at most 12) and the time of a record.
std::string_view IndexRecName(const AnnounceIndexRec& rec);
uint32_t IndexRecTime(const AnnounceIndexRec& rec);

// Name order: the bases (before the first '.') byte by byte as unsigned values, the shorter
// first on a common prefix; equal bases by the extensions the same way. -1, 0 or 1; the time
// is not part of the order.
int CompareEntryNames(const AnnounceIndexRec& a, const AnnounceIndexRec& b);
// All 16 bytes equal.
bool EntriesEqual(const AnnounceIndexRec& a, const AnnounceIndexRec& b);

// The records of a run in index order. Among names that compare equal a new record goes after
// those already there, except when it sorts at or before the smallest name so far: then it goes
// in front of them all. The order is fixed when the index is written (Sorted).
class AnnounceIndexList {
 public:
  // Adds a record; with `drop_exact_duplicates` a record equal in all 16 bytes to one added
  // before is refused (false).
  bool Add(const AnnounceIndexRec& rec, bool drop_exact_duplicates);
  std::size_t Count() const { return entries_.size(); }
  // Puts the records in index order in place; At(i) then gives them in that order.
  void Sort();
  const AnnounceIndexRec& At(std::size_t i) const { return entries_[i].rec; }
  void Clear();

 private:
  struct Entry {
    AnnounceIndexRec rec;
    int64_t tie;  // order among equal names: negative for the ones put in front
  };
  static bool EntryBefore(const Entry& a, const Entry& b);
  struct RecHash {
    std::size_t operator()(const AnnounceIndexRec& r) const;
  };
  struct RecEq {
    bool operator()(const AnnounceIndexRec& a, const AnnounceIndexRec& b) const {
      return EntriesEqual(a, b);
    }
  };
  // A deque grows without copying: no moment with the records twice in memory.
  std::deque<Entry> entries_;
  std::unordered_set<AnnounceIndexRec, RecHash, RecEq> seen_;
  AnnounceIndexRec smallest_{};
  int64_t sequence_ = 0;
};

// Writes an index through a temporary file beside it (AtomicReplace), which replaces the index
// in one rename once every write and the flush to the disk succeeded. Until then the index at
// the path stays as it was; a writer that is not committed removes its temporary file.
class IndexFileWriter {
 public:
  // Creates the temporary file; 0 or minus a DOS error code.
  int Create(const std::string& path);
  // Writes the records of the list, 16 bytes each, in the list's order; 0 or minus a DOS
  // error code (a short write counts as a full disk).
  int Write(const AnnounceIndexList& list,
            void (*progress)(uint32_t done, uint32_t total) = nullptr);
  // Flushes and closes the temporary file (0 or minus the error) ...
  int Close();
  // ... and renames it over the index (0 or minus the error).
  int Commit();

 private:
  AtomicReplace out_;
};
