#include "kordex/announce_index.h"

#include <algorithm>
#include <cstring>

#include "foundation/files.h"
#include "platform/dos_errors.h"

namespace {

std::size_t NameLength(const AnnounceIndexRec& rec) {
  const void* nul = std::memchr(rec.bytes.data(), 0, kIndexNameSize);
  return nul ? static_cast<std::size_t>(static_cast<const uint8_t*>(nul) - rec.bytes.data())
             : kIndexNameSize;
}

int CompareBytes(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

void SplitAtFirstDot(std::string_view name, std::string_view& base, std::string_view& ext) {
  std::size_t dot = name.find('.');
  base = name.substr(0, dot);
  ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

// Records per block write: the block routine takes at most 65535 bytes.
constexpr std::size_t kRecordsPerWrite = 2048;

}  // namespace

AnnounceIndexRec MakeIndexRec(std::string_view name, uint32_t time) {
  AnnounceIndexRec rec;
  std::size_t n = std::min(name.size(), kIndexNameSize);
  std::memcpy(rec.bytes.data(), name.data(), n);
  for (int i = 0; i < 4; ++i) rec.bytes[kIndexNameSize + i] = static_cast<uint8_t>(time >> (8 * i));
  return rec;
}

std::string_view IndexRecName(const AnnounceIndexRec& rec) {
  return {reinterpret_cast<const char*>(rec.bytes.data()), NameLength(rec)};
}

uint32_t IndexRecTime(const AnnounceIndexRec& rec) {
  uint32_t t = 0;
  for (int i = 0; i < 4; ++i) t |= static_cast<uint32_t>(rec.bytes[kIndexNameSize + i]) << (8 * i);
  return t;
}

int CompareEntryNames(const AnnounceIndexRec& a, const AnnounceIndexRec& b) {
  std::string_view base_a, ext_a, base_b, ext_b;
  SplitAtFirstDot(IndexRecName(a), base_a, ext_a);
  SplitAtFirstDot(IndexRecName(b), base_b, ext_b);
  int result = CompareBytes(base_a, base_b);
  return result != 0 ? result : CompareBytes(ext_a, ext_b);
}

bool EntriesEqual(const AnnounceIndexRec& a, const AnnounceIndexRec& b) {
  return a.bytes == b.bytes;
}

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
