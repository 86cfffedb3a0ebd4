// Reads an area's file list (FILES.BBS) in blocks of 32767 bytes and hands out its lines.
//
// In the first block everything up to and including the last 16h 05h CR LF is skipped (the
// colour header lines that Tabulon writes at the top of a list end in these bytes). When
// fewer than 8191 unread bytes remain and the file has more, the next block starts at the
// first unread byte, so every line of up to 8191 bytes lies whole in the block; a longer line
// is handed out by its first bytes and skipped up to its line break, wherever that lies.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/files.h"

constexpr uint16_t kListBlockSize = 32767;
constexpr uint16_t kListRefillMark = 8191;
// The part of a line that the parser looks at.
constexpr std::size_t kListLinePrefix = 255;

class ListBlockReader {
 public:
  // Opens the list read-only; false when it cannot be opened.
  bool Open(const std::string& path);
  // The next line: its first bytes (at most kListLinePrefix, without the line break) in
  // `text`; false at the end of the file (or on a read error, which ends the file there).
  bool NextLine(std::string& text);
  // File offset of the next unread byte and the file's size (for the progress bar).
  uint32_t Position() const { return block_offset_ + pos_; }
  uint32_t Size() const { return file_size_; }
  void Close();

 private:
  bool Fill(uint32_t offset);
  bool MoreInFile() const { return block_offset_ + len_ < file_size_; }

  DosFile file_;
  std::unique_ptr<char[]> buffer_;
  uint32_t file_size_ = 0;
  uint32_t block_offset_ = 0;  // file offset of the block's first byte
  uint32_t len_ = 0;           // valid bytes in the block
  uint32_t pos_ = 0;           // next unread byte in the block
};
