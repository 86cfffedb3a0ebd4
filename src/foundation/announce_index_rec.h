// The record of the announce index TBNANNO.IDX and its name order, shared by Kordex, which
// writes the index, and Tabulon's announce check, which searches it: both sides use these
// routines, so the check searches the index in exactly the order it was sorted.
//
// Record layout (16 bytes): bytes 0-11 the name NAME.EXT (upper case, no directory,
// NUL-padded; a name of 12 characters has no terminator), bytes 12-15 the date as unsigned
// seconds since 1970 in local time, little-endian. The file holds whole records only, no
// header or trailer, in name order.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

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
// The date the index holds for a packed stamp: seconds since 1970 in local time, in the
// 32-bit form the record stores.
uint32_t IndexTimeOfStamp(uint32_t stamp);

// Name order of the index: CompareFileNames (foundation/selection_matching.h) on the two names, so
// the bases (before the first '.') decide first, then the rests with their dots. -1, 0 or 1;
// the time is not part of the order. Two empty names are equal here, so that the order stays
// strict for sorting.
int CompareEntryNames(const AnnounceIndexRec& a, const AnnounceIndexRec& b);
// All 16 bytes equal.
bool EntriesEqual(const AnnounceIndexRec& a, const AnnounceIndexRec& b);
