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
// Matches are found through an index in memory (key to stored records in file order) and
// groups through a map from record position, so an area costs its own entries, not the whole
// file, with the same groups in the same order as comparing every record with every entry.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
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

// DupeEntryRec: one duplicate, as the dupe list shows it (context 10).
struct DupeEntryRec {
  DupeItemView view;  // file name, its directory, size and date
  const AreaRec* area = nullptr;
  const DivisionRec* division = nullptr;  // the division of the area it was found in
};

// DupeGroupRec: a stored file and the duplicates registered against it.
struct DupeGroupRec {
  uint32_t record_position = 0;  // file offset of the first occurrence's record
  std::string directory;         // download directory of the first occurrence's area
  std::vector<DupeEntryRec> entries;
};

// DupeGroupList, in order of creation.
const std::vector<std::unique_ptr<DupeGroupRec>>& DupeGroupList();
// The record last read or filled (DupeRecImage) and the file offset of the record last read.
const DupeRec& DupeRecImage();
uint32_t DupeLastRecordPosition();

// Set-up: takes the 32767-byte buffer for the check in the configured `mode` (DupeCheckMode;
// the check is on again, as configured) and tells whether a DUPE list is defined.
void AllocateDupeBuffer(uint8_t mode);
bool HasDupeList(const ListDefState& lists);
// Whether the check compares and stores records: DupeCheckMode 2 or 3, and not switched off.
bool DupeCheckIsOn();
// Switches the check off for the rest of the run; the settings keep the configured mode.
void SwitchOffDupeCheck();

// Block access: 0 rewinds, 1 reads the next block, 2 writes the pending records, any other
// value closes and erases the work file (only when this run created it) and frees the buffer.
// 1 when something was read or written (0 and 3: always 1 when the check is on).
// A read or write that fails switches the check off (SwitchOffDupeCheck) with a log line; the
// records stored before stay as they are and pending records are dropped, never written
// over stored ones.
uint8_t AccessDupeFile(DosFile& file, int mode);
// Copies the next record into DupeRecImage: 1, or 0 at the end of the stored records.
uint8_t ReadNextDupeRec(DosFile& file);
// Stores the entry (of the area and division of `where`, numbered by their place among `areas`)
// as a new record after the stored ones; the records go to the file with AccessDupeFile(2) or
// when the buffer is full.
void AppendDupeRec(DosFile& file, const AreaFileState& areas, const FileEntryRec& entry,
                   const AreaContext& where);
// Reads the record at a file offset into DupeRecImage; false (with the check switched off and
// a log line) when the stored records do not hold it or it cannot be read.
bool ReadDupeRecAt(DosFile& file, uint32_t position);
// Registers the entry (of the area and division of `where`) as a duplicate of the record last
// read: sets its dupe-found flag, adds it to the group of that record (made when it is the
// first, in the directory of the record's area among `areas`), and counts it in the statistics
// of `list` (when given) and the run's dupe totals.
void RegisterDupe(const AreaFileState& areas, FileEntryRec& entry, const AreaContext& where,
                  ListRec* list);

// The duplicates one area gave the DUPE list.
struct DupeAreaResult {
  uint32_t files = 0;
  uint64_t bytes = 0;
};
// Whether the DUPE list takes an entry: its FILE items and the move rule in list mode.
using DupeEntryTest = std::function<bool(const FileEntryRec& entry)>;

// The DUPE list's step for the area of `where` (its entries in `lists`; `list` the DUPE list, whose
// statistics count what is found), when DupeCheckMode is 2 or 3: every entry that
// the list takes and that has a dupe key is registered against every stored record of its
// key (records in file order, then entries in list order); then every such entry that was not
// found is stored and the records are written. Entries without a key (comments, files of
// size 0) are neither compared nor stored. The result is what the area's and the division's
// statistics of the list count besides the list itself. The semaphores are waited for first,
// counted in the run's `idle`.
DupeAreaResult CheckAreaDupes(DosFile& file, const AreaFileState& areas,
                              const AreaListState& lists, const AreaContext& where, ListRec* list,
                              const DupeEntryTest& takes, IdleTime& idle);

// While the dupe list is written: a group's first occurrence is read back into DupeRecImage,
// `where` becomes its area and division and the result shows it (nullptr when it cannot be
// read back: the group is left out); for a duplicate `where` becomes its area and division and
// the result shows it.
const DupeItemView* SelectDupeGroup(DosFile& file, const AreaFileState& areas,
                                    const DupeGroupRec& group,
                                    AreaContext& where);
const DupeItemView& SelectDupeEntry(const DupeEntryRec& entry, AreaContext& where);

// Frees the groups (DisposeDupeGroups; registered with the configuration's disposal).
void DisposeDupeGroups();
// Forgets the whole state of the check (buffer, index, groups) for a new run.
void ResetDupeCheck();
