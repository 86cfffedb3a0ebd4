// Block I/O on open descriptors: the system calls behind the file routines.
//
// Every routine that can fail returns minus a DOS error code (dos_errors.h); nothing here shows
// a message or ends the run.
#pragma once

#include <cstddef>
#include <cstdint>

enum class SeekFrom : uint8_t { kStart, kCurrent, kEnd };

// The identity of an open file, taken the first time a write to it must be noted for a
// directory read ahead (dir_read_ahead.h) and reused for its later writes while `fd` is the
// descriptor it was taken from. Whoever closes or changes the descriptor sets `fd` to -1.
struct NotedFile {
  int fd = -1;
  uint64_t device = 0;
  uint64_t inode = 0;
};

// Reads up to `count` bytes, going on after short reads and interrupted calls. The bytes read
// (fewer at the end of the file), or -error when the first read fails.
int64_t HostReadBlock(int fd, void* buffer, std::size_t count);
// The same at a given offset, the file's position left where it stands (one call, no seek).
int64_t HostReadBlockAt(int fd, void* buffer, std::size_t count, int64_t offset);
// Writes up to `count` bytes the same way. The bytes written, or -error when the first write
// fails. `noted`, when given, keeps the file's identity for the notes of its writes.
int64_t HostWriteBlock(int fd, const void* buffer, std::size_t count, NotedFile* noted = nullptr);
// Moves the position; the new position or -error.
int64_t HostSeek(int fd, int64_t offset, SeekFrom from);
// The size of an open file, or -error.
int64_t HostOpenFileSize(int fd);
// The last-write time of an open file in seconds since 1970; 0 / -error.
int HostOpenFileModified(int fd, int64_t& unix_seconds);
// Sets the last-write time of an open file (the access time stays); 0 / -error.
int HostSetOpenFileModified(int fd, int64_t unix_seconds);
// Writes the file's data through to the disk; 0 / -error.
int HostFlushToDisk(int fd);
// Closes a descriptor; 0 / -error.
int HostClose(int fd);
// Every later write goes to the end of the file in one piece, also while another process
// appends to it. 0 / -error.
int HostAppendAlways(int fd);

// Gives each of descriptors 0, 1 and 2 that is closed at start (as under cron) /dev/null, so
// the next file opened is never handed one of them.
void KeepStandardDescriptors();
// True when standard input is a terminal.
bool StandardInputIsTerminal();
