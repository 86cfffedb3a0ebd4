#include "kordex/announce_index.h"

#include <algorithm>
#include <cstring>

#include "foundation/dos_files.h"
#include "platform/dos_errors.h"

namespace {

// Records per block write: the block routine takes at most 65535 bytes.
constexpr std::size_t kRecordsPerWrite = 2048;

}  // namespace

std::size_t AnnounceIndexList::RecHash::operator()(const AnnounceIndexRec& r) const {
  // FNV-1a over the 16 bytes.
  uint64_t h = 1469598103934665603ull;
  for (uint8_t byte : r.bytes) {
    h ^= byte;
    h *= 1099511628211ull;
  }
  return static_cast<std::size_t>(h);
}

bool AnnounceIndexList::Add(const AnnounceIndexRec& rec, bool drop_exact_duplicates) {
  if (drop_exact_duplicates && !seen_.insert(rec).second) return false;
  ++sequence_;
  // A record at or before the smallest name goes in front of its equals, later ones of a name
  // go behind them: the tie value orders the first kind by falling, the second by rising
  // sequence, the first kind before the second.
  bool in_front = entries_.empty() || CompareEntryNames(rec, smallest_) <= 0;
  if (in_front) smallest_ = rec;
  entries_.push_back({rec, in_front ? -sequence_ : sequence_});
  return true;
}

bool AnnounceIndexList::EntryBefore(const Entry& a, const Entry& b) {
  int c = CompareEntryNames(a.rec, b.rec);
  if (c != 0) return c < 0;
  return a.tie < b.tie;
}

void AnnounceIndexList::Sort() { std::sort(entries_.begin(), entries_.end(), EntryBefore); }

void AnnounceIndexList::Clear() {
  std::deque<Entry>().swap(entries_);
  decltype(seen_)().swap(seen_);
  smallest_ = {};
  sequence_ = 0;
}

int IndexFileWriter::Create(const std::string& path) { return out_.Open(path); }

int IndexFileWriter::Write(const AnnounceIndexList& list,
                           void (*progress)(uint32_t done, uint32_t total)) {
  std::vector<uint8_t> block;
  const std::size_t count = list.Count();
  const uint32_t total = static_cast<uint32_t>(count);
  for (std::size_t at = 0; at < count; at += kRecordsPerWrite) {
    std::size_t n = std::min(kRecordsPerWrite, count - at);
    block.resize(n * kIndexRecordSize);
    for (std::size_t i = 0; i < n; ++i)
      std::memcpy(&block[i * kIndexRecordSize], list.At(at + i).bytes.data(), kIndexRecordSize);
    int result = out_.Write(block.data(), block.size());
    if (result < 0) return result;
    if (progress) progress(static_cast<uint32_t>(at + n), total);
  }
  return 0;
}

int IndexFileWriter::Close() { return out_.Finish(); }

int IndexFileWriter::Commit() { return out_.Commit(); }
