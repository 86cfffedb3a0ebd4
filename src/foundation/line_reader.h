// The stack of buffered line readers over text files.
//
// Each reader keeps an 8192-byte window of its file; only the top reader is read. Lines end at
// the first CR or LF (CR LF is one break, also when the buffer window ends between the two)
// and are cut at 255 characters: the rest of a longer line is skipped up to and including its
// break, however far it reaches, and never comes back as a line of its own.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/dos_files.h"

constexpr uint16_t kLineBufferSize = 8192;
constexpr int kMaxLineReaders = 11;

// One open text file.
struct LineReaderRec {
  std::unique_ptr<char[]> buffer;  // kLineBufferSize bytes: a window of the file
  uint16_t bytes_in_buffer = 0;    // valid bytes of the window
  uint16_t read_position = 0;      // offset in the window of the next unread byte
  int64_t file_size = 0;           // size of the file when it was opened
  uint64_t buffer_offset = 0;      // file offset of the window's first byte
  bool read_failed = false;        // the last refill failed: the file ends there
  DosFile file;                    // opened with file mode 40h
};

// The readers of one job (the configuration's levels, a translation file), owned by whoever
// reads; a stack that ends closes the files still open in it.
struct LineReaderStackRec {
  std::array<LineReaderRec, kMaxLineReaders> readers;
  uint16_t depth = 0;  // LineReaderDepth: open readers; the top one is readers[depth - 1]
};

// Pushes a reader on the file and reads its first window. Returns the file size, or minus the
// open error (the stack unchanged, nothing allocated); -4 when all readers are in use.
int64_t OpenLineReader(LineReaderStackRec& st, std::string_view name);

// Closes the top reader's file, frees its buffer and pops it; 0 or minus the close error.
int CloseLineReader(LineReaderStackRec& st);

// The next line of the top reader and the file offset just after its line break; 0 when the
// file is exhausted (the text is then empty).
uint32_t ReadRawLine(LineReaderStackRec& st, std::string& text);

// Refills the top reader's window from the file offset (0 starts the file again).
void SeekLineReader(LineReaderStackRec& st, uint32_t offset);

// Reads raw lines until one is not empty after StripCommentAndTrim. The offset receives
// ReadRawLine's result for every line read, the line counter grows by 1 for every line read
// (blank and comment lines included). 0 with the cleaned line, or -1 at the end of the file
// with an empty text (the offset is then 0).
int ReadCleanLine(LineReaderStackRec& st, std::string& text, uint16_t comment_chars,
                  uint32_t& offset, int32_t& line_counter);
