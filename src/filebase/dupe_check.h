// The duplicate check (-D with DUPECHECK NAME or NAME.EXT): files that lie in more than one
// area, found while the areas are walked and written as a DUPE list at the end of the run.
//
// Every file that the DUPE list takes is stored as a 42-byte record in the work file
// TABULON.DUP (created while the configuration is read, the reader's dupe_work_file, which
// the routines here that read or write it are given); every later area's
// files are compared with the records stored so far, and each match is registered as a
// duplicate of the stored record, its first occurrence. The registrations form the dupe
// groups, in order of creation, each with its duplicates in order of registration.
//
// TABULON.DUP, 42-byte records without header, little-endian:
//   0  13  file name: length byte (at most 12) and the characters, the rest zero
//  13  13  dupe key, same form
//  26   4  size in bytes, signed
//  30   4  packed DOS date and time (time in the low word)
//  34   4  the area's ordinal: its place among the area records of the run, from 0
//  38   4  the division's ordinal, likewise (FFFFFFFFh: none)
// The ordinals mean something only inside the run that wrote them; the file is erased at the
// end of the run.
//
// The file is read and written in blocks of up to 32767 bytes through one buffer (a block
// holds 780 whole records and 7 bytes of the next, which is read whole with the next block).
// Matches are found through an index in memory (key to stored records in file order) and each
// stored record knows the group registered against it, so an area costs its own entries, not
// the whole file, with the same groups in the same order as comparing every record with every
// entry. The index and the groups are flat arrays (no node per key or per duplicate): their
// memory and the time to look a key up stay the same per file however many files there are.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "template/template_context.h"
#include "template/template_run_state.h"

struct AreaFileState;
struct IdleTime;
struct AreaListState;
struct AreaRec;
struct DivisionRec;
struct DosFile;
struct FileEntryRec;
struct ListDefState;
struct ListRec;

constexpr std::size_t kDupeRecSize = 42;
constexpr std::size_t kDupeBufferSize = 32767;
constexpr std::size_t kDupeNameSize = 12;
constexpr uint32_t kNoDupeOrdinal = 0xFFFFFFFFu;

// DupeRec: one record of TABULON.DUP exactly as it lies in the file (DupeRecImage).
struct DupeRec {
  std::array<uint8_t, kDupeRecSize> bytes{};
};

DupeRec MakeDupeRec(std::string_view name, std::string_view key, int32_t size, uint32_t stamp,
                    uint32_t area_ordinal, uint32_t division_ordinal);
std::string DupeRecName(const DupeRec& rec);
std::string DupeRecKey(const DupeRec& rec);
int32_t DupeRecSize(const DupeRec& rec);
uint32_t DupeRecStamp(const DupeRec& rec);
uint32_t DupeRecAreaOrdinal(const DupeRec& rec);
uint32_t DupeRecDivisionOrdinal(const DupeRec& rec);
// The area and division records of an ordinal among `areas` (nullptr when there is none).
AreaRec* AreaOfOrdinal(const AreaFileState& areas, uint32_t ordinal);
DivisionRec* DivisionOfOrdinal(const AreaFileState& areas, uint32_t ordinal);

// DupeEntryRec: one duplicate, as the dupe list shows it (context 10): its file name and
// directory (kept in the check's text pool), size and date, and the area and division it was
// found in. SelectDupeEntry gives its view.
struct DupeEntryRec {
  uint32_t name_at = 0, name_length = 0;            // in DupeCheckState::texts
  uint32_t directory_at = 0, directory_length = 0;  // likewise
  int32_t size = 0;
  uint32_t stamp = 0;
  const AreaRec* area = nullptr;
  const DivisionRec* division = nullptr;  // the division of the area it was found in
};

// DupeGroupRec: a stored file and the duplicates registered against it.
struct DupeGroupRec {
  uint32_t record_position = 0;  // file offset of the first occurrence's record
  std::string directory;         // download directory of the first occurrence's area
  std::vector<DupeEntryRec> entries;
};

// One key of the index: its text as the records store it (at most 12 characters), its hash,
// and its first and last stored record (record numbers: file offset / 42).
struct DupeKeyHead {
  std::array<char, kDupeNameSize> text{};
  uint8_t length = 0;
  uint32_t hash = 0;
  uint32_t first = 0, last = 0;
};
// A stored record (by record number): the next record of the same key and the group
// registered against it (its place in DupeGroupList), kNoDupeOrdinal for none.
struct DupeRecordLink {
  uint32_t next = kNoDupeOrdinal;
  uint32_t group = kNoDupeOrdinal;
};

// The state of the check in one run (the run's context holds it): the block buffer and its
// place in the work file, the key index of the stored records, the groups found, and whether
// the check is on. A new one is off (mode 0) until AllocateDupeBuffer.
struct DupeCheckState {
  std::vector<uint8_t> buffer;  // DupeBuffer
  // Block state.
  uint32_t last_read = 0;       // bytes read by the last block read
  uint32_t valid = 0;           // bytes of valid data in the buffer
  uint32_t position = 0;        // position in the buffer
  uint32_t buffer_start = 0;    // file offset of the buffer's start
  uint32_t record_offset = 0;   // file offset of the record last read
  uint32_t size_at_rewind = 0;  // file size at the last rewind
  uint32_t stored_end = 0;      // end of the records written whole so far
  DupeRec image;                // DupeRecImage

  // Stored records by key, in file order: an open-addressed table of key numbers (number + 1;
  // 0 is a free slot; its size a power of two, at most half full), the keys, and the records.
  std::vector<uint32_t> key_slots;
  std::vector<DupeKeyHead> key_heads;
  std::vector<DupeRecordLink> records;

  std::vector<std::unique_ptr<DupeGroupRec>> groups;  // DupeGroupList
  // The file names and directories of the duplicates, one after the other; a directory equal
  // to the one stored last is not stored again.
  std::string texts;
  uint32_t last_directory_at = 0, last_directory_length = 0;
  DupeItemView first_view;    // what SelectDupeGroup shows
  DupeItemView current_view;  // what SelectDupeEntry shows

  // Ordinals of the area and division records.
  std::unordered_map<const void*, uint32_t> area_ordinal, division_ordinal;

  // Switched off for the rest of the run (no DUPE list, or the work file failed); the
  // configured mode stays as it was read.
  bool switched_off = false;
  // The configured mode (DupeCheckMode) the run set the check up with.
  uint8_t mode = 0;
};

// DupeGroupList, in order of creation.
const std::vector<std::unique_ptr<DupeGroupRec>>& DupeGroupList(const DupeCheckState& check);
// The record last read or filled (DupeRecImage) and the file offset of the record last read.
const DupeRec& DupeRecImage(const DupeCheckState& check);
uint32_t DupeLastRecordPosition(const DupeCheckState& check);

// Set-up: takes the 32767-byte buffer for the check in the configured `mode` (DupeCheckMode;
// the check is on again, as configured) and tells whether a DUPE list is defined.
void AllocateDupeBuffer(DupeCheckState& check, uint8_t mode);
bool HasDupeList(const ListDefState& lists);
// Whether the check compares and stores records: DupeCheckMode 2 or 3, and not switched off.
bool DupeCheckIsOn(const DupeCheckState& check);
// Switches the check off for the rest of the run; the settings keep the configured mode.
void SwitchOffDupeCheck(DupeCheckState& check);

// Block access: 0 rewinds, 1 reads the next block, 2 writes the pending records, any other
// value closes and erases the work file (only when this run created it) and frees the buffer.
// 1 when something was read or written (0 and 3: always 1 when the check is on).
// A read or write that fails switches the check off (SwitchOffDupeCheck) with a log line; the
// records stored before stay as they are and pending records are dropped, never written
// over stored ones.
uint8_t AccessDupeFile(DupeCheckState& check, DosFile& file, int mode);
// Copies the next record into DupeRecImage: 1, or 0 at the end of the stored records.
uint8_t ReadNextDupeRec(DupeCheckState& check, DosFile& file);
// Stores the entry (of the area and division of `where`, numbered by their place among `areas`)
// as a new record after the stored ones; the records go to the file with AccessDupeFile(2) or
// when the buffer is full.
void AppendDupeRec(DupeCheckState& check, DosFile& file, const AreaFileState& areas,
                   const FileEntryRec& entry, const AreaContext& where);
// Reads the record at a file offset into DupeRecImage; false (with the check switched off and
// a log line) when the stored records do not hold it or it cannot be read.
bool ReadDupeRecAt(DupeCheckState& check, DosFile& file, uint32_t position);
// Registers the entry (of the area and division of `where`) as a duplicate of the record last
// read: sets its dupe-found flag, adds it to the group of that record (made when it is the
// first, in the directory of the record's area among `areas`), and counts it in the statistics
// of `list` (when given) and the run's dupe totals.
void RegisterDupe(DupeCheckState& check, const AreaFileState& areas, FileEntryRec& entry,
                  const AreaContext& where, ListRec* list);

// The duplicates one area gave the DUPE list.
struct DupeAreaResult {
  uint32_t files = 0;
  uint64_t bytes = 0;
};
// Whether the DUPE list takes an entry: its FILE items and the move rule in list mode.
using DupeEntryTest = std::function<bool(const FileEntryRec& entry)>;

// The DUPE list's step (with the run's `settings`: the semaphores are checked first) for the
// area of `where` (its entries in `lists`; `list` the DUPE list, whose
// statistics count what is found), when DupeCheckMode is 2 or 3: every entry that
// the list takes and that has a dupe key is registered against every stored record of its
// key (records in file order, then entries in list order); then every such entry that was not
// found is stored and the records are written. Entries without a key (comments, files of
// size 0) are neither compared nor stored. The result is what the area's and the division's
// statistics of the list count besides the list itself. The semaphores are waited for first,
// counted in the run's `idle`.
DupeAreaResult CheckAreaDupes(const Settings& settings, DupeCheckState& check, DosFile& file,
                              const AreaFileState& areas, const AreaListState& lists,
                              const AreaContext& where, ListRec* list,
                              const DupeEntryTest& takes, IdleTime& idle);

// While the dupe list is written: a group's first occurrence is read back into DupeRecImage,
// `where` becomes its area and division and the result shows it (nullptr when it cannot be
// read back: the group is left out); for a duplicate `where` becomes its area and division and
// the result shows it.
const DupeItemView* SelectDupeGroup(DupeCheckState& check, DosFile& file,
                                    const AreaFileState& areas, const DupeGroupRec& group,
                                    AreaContext& where);
const DupeItemView& SelectDupeEntry(DupeCheckState& check, const DupeEntryRec& entry,
                                    AreaContext& where);

// Frees the groups, their texts and the key index (DisposeDupeGroups; the run's end does it as it releases
// the configuration).
void DisposeDupeGroups(DupeCheckState& check);
