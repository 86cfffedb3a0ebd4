/*
 * Packs a name and a time into the fixed index record and reads them back, with shifts that keep
 * the byte order the same on every machine. MakeIndexRec's bytes are what the readers and both
 * comparisons work on.
 */
#include "foundation/announce_index_rec.h"

#include <algorithm>
#include <cstring>

#include "foundation/dates.h"
#include "foundation/selection_matching.h"

AnnounceIndexRec MakeIndexRec(std::string_view name, uint32_t time) {
  // The record starts as all zeros, so a short name is padded without further work.
  AnnounceIndexRec rec;
  std::size_t n = std::min(name.size(), kIndexNameSize);
  std::memcpy(rec.bytes.data(), name.data(), n);
  // Lowest byte first: the time 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) rec.bytes[kIndexNameSize + i] = static_cast<uint8_t>(time >> (8 * i));
  return rec;
}

std::string_view IndexRecName(const AnnounceIndexRec& rec) {
  const void* nul = std::memchr(rec.bytes.data(), 0, kIndexNameSize);
  const std::size_t length =
      nul ? static_cast<std::size_t>(static_cast<const uint8_t*>(nul) - rec.bytes.data())
          : kIndexNameSize;
  // The view points into `rec`, so it must not outlive the record.
  return {reinterpret_cast<const char*>(rec.bytes.data()), length};
}

uint32_t IndexRecTime(const AnnounceIndexRec& rec) {
  uint32_t t = 0;
  for (int i = 0; i < 4; ++i) t |= static_cast<uint32_t>(rec.bytes[kIndexNameSize + i]) << (8 * i);
  return t;
}

uint32_t IndexTimeOfStamp(uint32_t stamp) {
  return static_cast<uint32_t>(UnixTime32(DosStampToUnixTime(stamp)));
}

int CompareEntryNames(const AnnounceIndexRec& a, const AnnounceIndexRec& b) {
  const std::string_view name_a = IndexRecName(a), name_b = IndexRecName(b);
  if (name_a.empty() && name_b.empty()) return 0;
  return CompareFileNames(name_a, name_b);
}

bool EntriesEqual(const AnnounceIndexRec& a, const AnnounceIndexRec& b) {
  return a.bytes == b.bytes;
}
