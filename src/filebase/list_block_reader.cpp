#include "filebase/list_block_reader.h"

#include <algorithm>
#include <cstring>

namespace {

// A list of at most this many bytes is read whole, in one read, into one block: most lists are
// far smaller, and memory stays flat for the large ones, which are read block by block.
constexpr uint64_t kWholeListRead = uint64_t{1} << 20;

// Offset of the first CR or LF in [from, to), or `to`. A list may hold runs of megabytes
// without a break: the search goes at the speed of memchr.
uint32_t FindBreak(const char* data, uint32_t from, uint32_t to) {
  const std::size_t n = to - from;
  const void* cr = std::memchr(data + from, '\r', n);
  const std::size_t cr_at = cr ? static_cast<const char*>(cr) - data : to;
  const void* lf = std::memchr(data + from, '\n', cr_at - from);
  return static_cast<uint32_t>(lf ? static_cast<const char*>(lf) - data : cr_at);
}

// Where the last header line end of the block starts, or npos: as rfind, but its first byte
// is searched for backward at the speed of memrchr (a block of 32 KiB is looked through at
// every list opened, and most lists have no header).
std::size_t LastHeaderLineEnd(std::string_view block) {
  const std::size_t n = kHeaderLineEnd.size();
  if (block.size() < n) return std::string_view::npos;
  std::size_t end = block.size() - n + 1;  // a match starts before this
  while (end > 0) {
    const void* hit = memrchr(block.data(), kHeaderLineEnd[0], end);
    if (hit == nullptr) break;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - block.data());
    if (block.compare(at, n, kHeaderLineEnd) == 0) return at;
    end = at;
  }
  return std::string_view::npos;
}

}  // namespace

bool ListBlockReader::Open(std::string_view path, int* error) {
  return Open(ResolveDosPath(path), error);
}

bool ListBlockReader::Open(const ResolvedPath& path, int* error) {
  Close();
  const int rc = OpenExistingFile(file_, path, kModeRead);
  if (error != nullptr) *error = rc < 0 ? rc : 0;
  if (rc < 0) return false;
  file_size_ = GetOpenFileSize(file_);
  // Only the bytes read are ever looked at: the block is not cleared first.
  capacity_ = file_size_ > kListBlockSize && file_size_ <= kWholeListRead
                  ? static_cast<uint32_t>(file_size_)
                  : kListBlockSize;
  buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
  if (!Fill(0)) return true;
  // The header is looked for in the first block's bytes, however large the block.
  const std::size_t header = LastHeaderLineEnd(Block().substr(0, kListBlockSize));
  if (header != std::string_view::npos)
    pos_ = static_cast<uint32_t>(header + kHeaderLineEnd.size());
  return true;
}

bool ListBlockReader::Fill(uint64_t offset) {
  pos_ = 0;
  len_ = 0;
  block_offset_ = offset;
  len_ = ReadInto(0, offset, capacity_);
  return len_ > 0;
}

uint32_t ListBlockReader::ReadInto(uint32_t at, uint64_t offset, uint32_t count) {
  // The list is read as long as it was when opened: no read looks behind its end.
  if (offset >= file_size_) return 0;
  count = static_cast<uint32_t>(std::min<uint64_t>(count, file_size_ - offset));
  const int64_t n = ReadFileBytesAt(file_, buffer_.get() + at, count, offset);
  const uint32_t got = n > 0 ? static_cast<uint32_t>(n) : 0;
  // A read that fails or comes short ends the file here.
  if (got < count) file_size_ = offset + got;
  return got;
}

bool ListBlockReader::ReadFurther(std::size_t limit) {
  if (!file_.IsOpen() || !MoreInFile()) return false;
  if (pos_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + pos_, len_ - pos_);
    block_offset_ += pos_;
    len_ -= pos_;
    pos_ = 0;
  }
  if (len_ == capacity_) {
    if (capacity_ >= limit) return false;
    const auto grown = static_cast<uint32_t>(std::min<std::size_t>(std::size_t{capacity_} * 2, limit));
    auto bigger = std::make_unique_for_overwrite<char[]>(grown);
    std::memcpy(bigger.get(), buffer_.get(), len_);
    buffer_ = std::move(bigger);
    capacity_ = grown;
  }
  const uint32_t got = ReadInto(len_, block_offset_ + len_, capacity_ - len_);
  len_ += got;
  return got > 0;
}

void ListBlockReader::RefillWhenLow() {
  if (file_.IsOpen() && len_ - pos_ < kListRefillMark && MoreInFile()) Fill(block_offset_ + pos_);
}

bool ListBlockReader::NextLine(std::string& text) {
  text.clear();
  if (!file_.IsOpen()) return false;
  RefillWhenLow();
  if (pos_ >= len_) return false;
  const char* data = buffer_.get();
  uint32_t end = FindBreak(data, pos_, len_);
  text.assign(data + pos_, std::min<std::size_t>(end - pos_, kListLinePrefix));
  // A line longer than the block: skip on to its break.
  while (end == len_ && MoreInFile()) {
    if (!Fill(block_offset_ + len_)) return true;
    end = FindBreak(data, 0, len_);
  }
  pos_ = end;
  if (pos_ < len_ && data[pos_] == '\r') {
    ++pos_;
    if (pos_ == len_ && MoreInFile()) Fill(block_offset_ + pos_);
    if (pos_ < len_ && data[pos_] == '\n') ++pos_;
  } else if (pos_ < len_) {
    ++pos_;
  }
  return true;
}

uint32_t ListBlockReader::Scaled(uint64_t n) const {
  int shift = 0;
  while ((file_size_ >> shift) > 0xFFFFFFFFu) ++shift;
  return static_cast<uint32_t>(n >> shift);
}

void ListBlockReader::Close() {
  if (file_.IsOpen()) CloseFileChecked(file_);
  buffer_.reset();
  file_size_ = block_offset_ = 0;
  capacity_ = len_ = pos_ = 0;
}
