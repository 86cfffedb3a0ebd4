// Reads a file list (FILES.BBS) in blocks of 32767 bytes, for Tabulon's list reader and for
// Kordex's index alike; a list of up to 1 MiB is read whole into one block, by one read.
//
// In the first block everything up to and including the last 16h 05h CR LF is skipped (the
// colour header lines that Tabulon writes at the top of a list end in these bytes). When
// fewer than 8191 unread bytes remain and the file has more, the next block starts at the
// first unread byte, so every line (and every entry) of up to 8191 bytes lies whole in the
// block; a reader that needs a longer one whole asks for more (ReadFurther), and the block
// grows to hold it. Sizes and offsets are 64-bit: a list larger than 4 GiB is read to its end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/dos_files.h"

constexpr uint16_t kListBlockSize = 32767;
constexpr uint16_t kListRefillMark = 8191;
// The part of a line that the parser looks at.
constexpr std::size_t kListLinePrefix = 255;
// The exact four bytes that end every line of a header written from a BBSHEADER template.
inline constexpr std::string_view kHeaderLineEnd{"\x16\x05\r\n", 4};

class ListBlockReader {
 public:
  // Opens the list read-only and reads its first block, behind the header; false when it
  // cannot be opened (with minus the DOS error in *error when given).
  bool Open(std::string_view path, int* error = nullptr);
  bool Open(const ResolvedPath& path, int* error = nullptr);

  // The current block and the read position in it (the caller may move it on).
  std::string_view Block() const { return std::string_view(buffer_.get(), len_); }
  std::size_t Pos() const { return pos_; }
  void SetPos(std::size_t pos) { pos_ = static_cast<uint32_t>(pos); }
  // Starts the next block at the read position when fewer than kListRefillMark unread bytes
  // remain and the file has more. A read that fails ends the file there.
  void RefillWhenLow();
  // Reads on behind the block's end for a line or an entry that does not end in it: the unread
  // bytes move to the block's start, the block grows when they fill it (up to `limit` bytes)
  // and the rest is filled from the file. False when the file has no more bytes or the block
  // would outgrow the limit; the block is then unchanged but for the move.
  bool ReadFurther(std::size_t limit);
  // True when the file holds bytes behind the block.
  bool MoreInFile() const { return block_offset_ + len_ < file_size_; }

  // The next line: its first bytes (at most kListLinePrefix, without the line break) in
  // `text`; false at the end of the file. A line longer than the block is handed out by its
  // first bytes and skipped up to its line break, wherever that lies.
  bool NextLine(std::string& text);

  // File offset of the next unread byte and the file's size.
  uint64_t Position() const { return block_offset_ + pos_; }
  uint64_t Size() const { return file_size_; }
  // The same, for a progress bar that counts in 32 bits: both scaled down alike.
  uint32_t ProgressDone() const { return Scaled(Position()); }
  uint32_t ProgressTotal() const { return Scaled(file_size_); }
  void Close();

 private:
  bool Fill(uint64_t offset);
  // Reads up to `count` bytes at the file offset into the buffer at `at`; the bytes read.
  uint32_t ReadInto(uint32_t at, uint64_t offset, uint32_t count);
  uint32_t Scaled(uint64_t n) const;

  DosFile file_;
  std::unique_ptr<char[]> buffer_;
  uint64_t file_size_ = 0;
  uint64_t block_offset_ = 0;  // file offset of the block's first byte
  uint32_t capacity_ = 0;      // bytes the buffer holds (kListBlockSize, more once grown)
  uint32_t len_ = 0;           // valid bytes in the block
  uint32_t pos_ = 0;           // next unread byte in the block
};
