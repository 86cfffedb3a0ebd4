/*
 * Walks a file through one reused buffer: Open loads the first block and steps past a header, and
 * NextLine cuts lines at CR, LF or CR LF, calling Fill when the rest runs short. Throughout, pos_
 * stays at or below len_, and block_offset_ + pos_ is the next unread file byte.
 */
#include "kordex/list_block_reader.h"

#include <cstring>
#include <string_view>

namespace {

constexpr char kHeaderEnd[] = "\x16\x05\r\n";
constexpr std::size_t kHeaderEndSize = 4;

// Offset of the first CR or LF in [from, to), or `to`.
uint32_t FindBreak(const char* data, uint32_t from, uint32_t to) {
  for (uint32_t i = from; i < to; ++i)
    if (data[i] == '\r' || data[i] == '\n') return i;
  return to;
}

}  // namespace

bool ListBlockReader::Open(const std::string& path) {
  Close();
  if (OpenExistingFile(file_, path, kModeRead) < 0) return false;
  file_size_ = GetOpenFileSize(file_);
  buffer_ = std::make_unique<char[]>(kListBlockSize);
  // An empty list still opens; the first NextLine then returns false.
  if (!Fill(0)) return true;
  std::string_view block(buffer_.get(), len_);
  std::size_t header = block.rfind(std::string_view(kHeaderEnd, kHeaderEndSize));
  if (header != std::string_view::npos) pos_ = static_cast<uint32_t>(header + kHeaderEndSize);
  return true;
}

bool ListBlockReader::Fill(uint32_t offset) {
  block_offset_ = offset;
  pos_ = 0;
  len_ = 0;
  if (SeekFileFrom(file_, static_cast<int32_t>(offset), kSeekFromStart) < 0) {
    // With len_ at 0 this makes MoreInFile false, which ends the skipping loop in NextLine.
    file_size_ = offset;
    return false;
  }
  int n = ReadFileBlock(file_, buffer_.get(), kListBlockSize);
  if (n <= 0) {
    // A failing read ends the file here.
    file_size_ = offset;
    return false;
  }
  len_ = static_cast<uint32_t>(n);
  return true;
}

bool ListBlockReader::NextLine(std::string& text) {
  text.clear();
  if (!file_.IsOpen()) return false;
  if (len_ - pos_ < kListRefillMark && MoreInFile()) Fill(block_offset_ + pos_);
  if (pos_ >= len_) return false;
  const char* data = buffer_.get();
  uint32_t end = FindBreak(data, pos_, len_);
  // Copied before the loop below, whose Fill overwrites these bytes in the same buffer.
  text.assign(data + pos_, std::min<std::size_t>(end - pos_, kListLinePrefix));
  // A line longer than the block: skip on to its break.
  while (end == len_ && MoreInFile()) {
    if (!Fill(block_offset_ + len_)) return true;
    end = FindBreak(data, 0, len_);
  }
  pos_ = end;
  if (pos_ < len_ && data[pos_] == '\r') {
    ++pos_;
    // A CR at index 32766 of a full block leaves pos_ at 32767, equal to len_; without this refill
    // its LF would come out as an extra empty line.
    if (pos_ == len_ && MoreInFile()) Fill(block_offset_ + pos_);
    if (pos_ < len_ && data[pos_] == '\n') ++pos_;
  } else if (pos_ < len_) {
    ++pos_;
  }
  return true;
}

void ListBlockReader::Close() {
  if (file_.IsOpen()) CloseFileChecked(file_);
  buffer_.reset();
  file_size_ = block_offset_ = len_ = pos_ = 0;
}
