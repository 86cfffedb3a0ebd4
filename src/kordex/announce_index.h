// The announce index TBNANNO.IDX as Kordex builds it: the records of a run kept in index
// order and written through a temporary file. The record layout and the name order are
// foundation/announce_index_rec.h, shared with Tabulon's announce check.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/announce_index_rec.h"
#include "foundation/dos_files.h"
#include "platform/atomic_replace.h"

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
