/*
 * Carries out block transfers, seeks, time stamps, flushes and closes on open descriptors, and
 * folds each result into one number: a count, a position or 0, or else a negative DOS error code.
 * The read and write routines hand their system call as a lambda to one shared loop, which deals
 * with short transfers and interrupts. Writes and time changes are noted for the directory
 * read-ahead before the system call is made.
 */
#include "platform/host_open_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dir_read_ahead.h"
#include "platform/dos_errors.h"

namespace {

int LastError() { return -DosErrorFromErrno(errno); }

// Bytes already moved win over a later error: with 100 asked, 60 moved and then a failing call,
// the result is 60 and that error is not reported. A call that moves 0 bytes ends the loop; for a
// read that is the end of the file.
template <typename Transfer>
int64_t TransferBlock(int fd, std::size_t count, Transfer transfer) {
  if (fd < 0) return -kDosInvalidHandle;
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = transfer(done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? static_cast<int64_t>(done) : LastError();
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<int64_t>(done);
}

}  // namespace

int64_t HostReadBlock(int fd, void* buffer, std::size_t count) {
  auto* p = static_cast<char*>(buffer);
  return TransferBlock(fd, count, [&](std::size_t done, std::size_t n) {
    return read(fd, p + done, n);
  });
}

int64_t HostReadBlockAt(int fd, void* buffer, std::size_t count, int64_t offset) {
  auto* p = static_cast<char*>(buffer);
  return TransferBlock(fd, count, [&](std::size_t done, std::size_t n) {
    // pread does not advance the file's position, so the offset must grow with the bytes done:
    // after a short read of 300 at offset 1000, the next call reads at 1300.
    return pread(fd, p + done, n, static_cast<off_t>(offset + static_cast<int64_t>(done)));
  });
}

int64_t HostWriteBlock(int fd, const void* buffer, std::size_t count, NotedFile* noted) {
  if (noted != nullptr) NoteOpenFileChanged(fd, *noted);
  else NoteOpenFileChanged(fd);
  const auto* p = static_cast<const char*>(buffer);
  return TransferBlock(fd, count, [&](std::size_t done, std::size_t n) {
    return write(fd, p + done, n);
  });
}

int64_t HostSeek(int fd, int64_t offset, SeekFrom from) {
  if (fd < 0) return -kDosInvalidHandle;
  int whence = from == SeekFrom::kStart ? SEEK_SET : from == SeekFrom::kCurrent ? SEEK_CUR : SEEK_END;
  off_t result = lseek(fd, static_cast<off_t>(offset), whence);
  return result < 0 ? LastError() : static_cast<int64_t>(result);
}

int64_t HostOpenFileSize(int fd) {
  if (fd < 0) return -kDosInvalidHandle;
  struct stat st {};
  if (fstat(fd, &st) != 0) return LastError();
  return static_cast<int64_t>(st.st_size);
}

int HostOpenFileModified(int fd, int64_t& unix_seconds) {
  if (fd < 0) return -kDosInvalidHandle;
  struct stat st {};
  if (fstat(fd, &st) != 0) return LastError();
  unix_seconds = static_cast<int64_t>(st.st_mtime);
  return 0;
}

int HostSetOpenFileModified(int fd, int64_t unix_seconds) {
  if (fd < 0) return -kDosInvalidHandle;
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(unix_seconds);
  times[1].tv_nsec = 0;
  NoteOpenFileChanged(fd);
  return futimens(fd, times) == 0 ? 0 : LastError();
}

int HostFlushToDisk(int fd) {
  if (fd < 0) return -kDosInvalidHandle;
  return fsync(fd) == 0 ? 0 : LastError();
}

int HostClose(int fd) {
  if (fd < 0) return -kDosInvalidHandle;
  // Not repeated on EINTR: Linux has already released the number, and a second close could hit a
  // descriptor opened since.
  return close(fd) == 0 ? 0 : LastError();
}

int HostAppendAlways(int fd) {
  // The flags are read first because F_SETFL replaces the whole set; a bad descriptor fails here.
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_APPEND) != 0) return LastError();
  return 0;
}

void KeepStandardDescriptors() {
  // Going upwards matters: open returns the lowest free number, so once 0 is taken, the open for a
  // closed 1 gives 1 itself.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      int n = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (n >= 0 && n != fd) {
        dup2(n, fd);
        close(n);
      }
    }
  }
}

bool StandardInputIsTerminal() { return isatty(STDIN_FILENO) == 1; }
