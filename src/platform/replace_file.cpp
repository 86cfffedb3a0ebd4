/*
 * Carries a PendingReplace from creation to its final name or to removal. The open descriptor and
 * the temporary path are the state the routines share: beginning sets both, writing and stamping
 * need the descriptor, and finishing or abandoning resets both, so the destructor finds nothing
 * left to do after a finished replace. Host failures come back as negated DOS codes.
 */
#include "platform/replace_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/dir_cache.h"
#include "platform/dos_errors.h"
#include "platform/dos_path.h"
#include "platform/stamps.h"

namespace {

std::atomic<unsigned> g_counter{0};

// Reads errno, so call it straight after the failed call, before another one can change errno.
int Fail() { return -DosErrorFromErrno(errno); }

}  // namespace

PendingReplace::~PendingReplace() { AbandonReplaceFile(*this); }

int BeginReplaceFile(PendingReplace& pending, std::string_view target) {
  // A reused object first loses its earlier temporary file, before the fields naming it are
  // overwritten.
  AbandonReplaceFile(pending);
  ResolvedPath p = ResolveDosPath(target);
  if (p.host.empty()) return -kDosFileNotFound;
  if (p.dir_missing) return -kDosPathNotFound;
  struct stat st {};
  if (p.exists && stat(p.host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return -kDosAccessDenied;
  pending.target_host = p.host;
  pending.target_dir = p.host_dir.empty() ? "." : p.host_dir;
  pending.target_leaf = p.leaf;
  pending.target_exists = p.exists;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The process id separates processes and the counter separates calls within one: A.TXT in
    // process 812 at counter 3 gives ".A.TXT.812.3.tmp". It sits beside the target because rename
    // and link cannot cross file systems.
    std::string temp = pending.target_dir + "/." + p.leaf + "." + std::to_string(getpid()) + "." +
                       std::to_string(g_counter++) + ".tmp";
    // O_EXCL refuses a name already taken; only that failure moves on to the next counter value.
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      pending.fd = fd;
      pending.temp_host = temp;
      return 0;
    }
    if (errno != EEXIST) return Fail();
  }
  return -kDosAccessDenied;
}

int WritePendingBlock(PendingReplace& pending, const void* data, std::size_t count) {
  if (pending.fd < 0) return -kDosInvalidHandle;
  const char* p = static_cast<const char*>(data);
  while (count > 0) {
    ssize_t n = write(pending.fd, p, count);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno == EFBIG ? -kDosDiskFull : Fail();
    if (n == 0) return -kDosDiskFull;
    // After a partial write the loop goes on with the rest: 600 of 1000 bytes taken leaves 400.
    p += n;
    count -= static_cast<std::size_t>(n);
  }
  return 0;
}

// Call this after the last block, since a later write would move the last-write time again. The
// access time is left alone.
int SetPendingStamp(PendingReplace& pending, uint32_t stamp) {
  if (pending.fd < 0) return -kDosInvalidHandle;
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = HostTimeOfStamp(stamp);
  times[1].tv_nsec = 0;
  return futimens(pending.fd, times) == 0 ? 0 : Fail();
}

int FinishReplaceFile(PendingReplace& pending, bool replace) {
  if (pending.fd < 0) return -kDosInvalidHandle;
  int result = 0;
  if (fsync(pending.fd) != 0) result = Fail();
  int fd = pending.fd;
  // Cleared before close, so a later abandon cannot close the same number twice, even if close
  // fails.
  pending.fd = -1;
  if (close(fd) != 0 && result == 0) result = Fail();
  if (result == 0) {
    if (replace) {
      if (rename(pending.temp_host.c_str(), pending.target_host.c_str()) != 0) result = Fail();
    } else {
      // link(2) never replaces: an existing target (made meanwhile too) stays whole.
      if (link(pending.temp_host.c_str(), pending.target_host.c_str()) != 0)
        result = errno == EEXIST ? -kDosAccessDenied : Fail();
      else
        unlink(pending.temp_host.c_str());
    }
  }
  if (result != 0) {
    unlink(pending.temp_host.c_str());
  } else {
    // Directory fsync so the new name itself survives a crash; its failure changes nothing.
    int dir = open(pending.target_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      fsync(dir);
      close(dir);
    }
    NoteEntryAdded(pending.target_dir, pending.target_leaf);
  }
  pending.temp_host.clear();
  return result;
}

void AbandonReplaceFile(PendingReplace& pending) {
  if (pending.fd >= 0) {
    close(pending.fd);
    pending.fd = -1;
  }
  if (!pending.temp_host.empty()) {
    unlink(pending.temp_host.c_str());
    pending.temp_host.clear();
  }
}

bool IsSameExistingFile(std::string_view a, std::string_view b) {
  ResolvedPath pa = ResolveDosPath(a), pb = ResolveDosPath(b);
  // Two missing names never match, even when spelled alike.
  if (!pa.exists || !pb.exists) return false;
  struct stat sa {}, sb {};
  if (stat(pa.host.c_str(), &sa) != 0 || stat(pb.host.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
