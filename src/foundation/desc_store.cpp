#include "foundation/desc_store.h"

#include <algorithm>

#include "foundation/dos_files.h"
#include "foundation/file_base_state.h"

namespace {

// Block size of the reads, of the read-ahead and of the texts gathered before a write (the
// file routines count in 16 bits).
constexpr std::size_t kBlockSize = 32767;
// A store of at most this many bytes stays in memory and never touches the file (no writes, no
// reads back); a larger one goes to the file then, and in blocks from there on. An area's texts
// are held at most once either way: a store that goes to the file is not read back whole.
constexpr std::size_t kMemoryLimit = std::size_t{1} << 20;

struct Store {
  // Bytes [0, in_file) lie in the store file; `pending` holds the bytes from in_file on. The
  // file is used once the store outgrows kMemoryLimit, so in_file is 0 or more than that.
  uint32_t in_file = 0;
  std::string pending;
  // After a failed write every text stays in memory (in_file is then 0).
  bool memory_only = false;
  // The block read last: bytes [ahead_offset, ahead_offset + ahead.size()) of the file.
  uint32_t ahead_offset = 0;
  std::string ahead;
  // Where the last read ended: a read that starts there reads a block ahead.
  uint32_t last_read_end = UINT32_MAX;
};

Store& TheStore() {
  static Store store;
  return store;
}

DosFile& StoreFile() { return DescStoreFile(); }

bool UsesFile() { return !TheStore().memory_only && StoreFile().IsOpen(); }

// Writes the text at the offset in blocks; false when any block is not written whole.
bool WriteAt(uint32_t offset, std::string_view text) {
  DosFile& file = StoreFile();
  if (SeekFileFrom(file, static_cast<int32_t>(offset), kSeekFromStart) < 0) return false;
  return WriteFileText(file, text) == 0;
}

// Reads `count` bytes of the file at the offset onto the end of `out` in one positioned read;
// fewer when the file ends or fails.
void ReadAt(uint32_t offset, uint32_t count, std::string& out) {
  const std::size_t at = out.size();
  out.resize(at + count);
  const int64_t got = ReadFileBytesAt(StoreFile(), out.data() + at, count, offset);
  out.resize(at + static_cast<std::size_t>(got > 0 ? got : 0));
}

// A write failed (a full disk): the texts the file holds are read back and every text stays in
// memory from now on.
void FallBackToMemory() {
  Store& s = TheStore();
  std::string all;
  ReadAt(0, s.in_file, all);
  all += s.pending;
  s.pending = std::move(all);
  s.in_file = 0;
  s.memory_only = true;
  s.ahead.clear();
}

// The bytes [offset, offset + count) of the part in the file.
void ReadFromFile(uint32_t offset, uint32_t count, std::string& out) {
  Store& s = TheStore();
  const bool in_ahead = offset >= s.ahead_offset &&
                        offset + count <= s.ahead_offset + s.ahead.size();
  if (!in_ahead) {
    if (offset == s.last_read_end && count < kBlockSize) {
      // Reads go through the store in order: one block serves the next ones.
      // (The block keeps its room from one read to the next.)
      s.ahead_offset = offset;
      s.ahead.clear();
      ReadAt(offset, static_cast<uint32_t>(std::min<std::size_t>(kBlockSize, s.in_file - offset)),
             s.ahead);
    } else {
      ReadAt(offset, count, out);
      return;
    }
  }
  const std::size_t from = offset - s.ahead_offset;
  if (from > s.ahead.size()) {
    ReadAt(offset, count, out);  // the read came short: these bytes alone
    return;
  }
  out.append(s.ahead, from, std::min<std::size_t>(count, s.ahead.size() - from));
}

// True while the store is small enough to stay in memory whole.
bool HeldInMemory(const Store& s) { return s.in_file == 0 && s.pending.size() <= kMemoryLimit; }

}  // namespace

DosFile& DescStoreFile() {
  static DosFile file;
  return file;
}

void StoreReset() { TheStore() = Store{}; }

uint32_t StorePosition() {
  const Store& s = TheStore();
  return s.in_file + static_cast<uint32_t>(s.pending.size());
}

void StoreFlush() {
  Store& s = TheStore();
  if (s.pending.empty() || HeldInMemory(s) || !UsesFile()) return;
  if (!WriteAt(s.in_file, s.pending)) {
    FallBackToMemory();
    return;
  }
  const bool first_write = s.in_file == 0;
  s.in_file += static_cast<uint32_t>(s.pending.size());
  s.pending.clear();
  // From here on one block at a time is gathered: the room the store took in memory goes.
  if (first_write) s.pending.shrink_to_fit();
}

void StoreReserve(uint64_t bytes) {
  Store& s = TheStore();
  if (!HeldInMemory(s) || bytes > kMemoryLimit) return;
  s.pending.reserve(s.pending.size() + static_cast<std::size_t>(bytes));
}

void StoreAppend(std::string_view text) {
  Store& s = TheStore();
  s.pending.append(text);
  // The file gets the texts in blocks, not one write per entry.
  if (s.pending.size() >= kBlockSize && !HeldInMemory(s)) StoreFlush();
}

std::string StoreRead(uint32_t offset, uint32_t length) {
  std::string out;
  StoreReadInto(offset, length, out);
  return out;
}

void StoreReadInto(uint32_t offset, uint32_t length, std::string& out) {
  out.clear();
  Store& s = TheStore();
  const uint32_t end = StorePosition();
  if (offset >= end) return;
  length = std::min(length, end - offset);
  out.reserve(length);
  if (offset < s.in_file) {
    const uint32_t count = std::min(length, s.in_file - offset);
    ReadFromFile(offset, count, out);
    s.last_read_end = offset + count;
  }
  if (offset + length > s.in_file) {
    const uint32_t from = std::max(offset, s.in_file) - s.in_file;
    out.append(s.pending, from, offset + length - std::max(offset, s.in_file));
  }
}

void StoreWriteAt(uint32_t offset, std::string_view text) {
  Store& s = TheStore();
  const uint32_t end = StorePosition();
  if (offset > end || text.size() > end - offset) return;
  // The part behind the file's end is changed in memory.
  if (offset + text.size() > s.in_file) {
    const uint32_t from = std::max(offset, s.in_file);
    s.pending.replace(from - s.in_file, offset + text.size() - from, text.substr(from - offset));
  }
  if (offset >= s.in_file) return;
  const std::string_view head = text.substr(0, s.in_file - offset);
  if (!WriteAt(offset, head)) {
    FallBackToMemory();
    s.pending.replace(offset, head.size(), head);
    return;
  }
  // The block read ahead takes the change too.
  const uint32_t ahead_end = s.ahead_offset + static_cast<uint32_t>(s.ahead.size());
  const uint32_t lo = std::max(offset, s.ahead_offset);
  const uint32_t hi = std::min<uint32_t>(offset + static_cast<uint32_t>(head.size()), ahead_end);
  if (lo < hi) s.ahead.replace(lo - s.ahead_offset, hi - lo, head.substr(lo - offset, hi - lo));
}
