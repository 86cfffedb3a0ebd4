/*
 * Makes marker files that at most one creator can obtain, and tells whether the holder of an
 * existing one is still there. The sign of life is an flock on the open descriptor, which the
 * kernel drops when the last copy of that descriptor closes, also at process end. A MarkerFile
 * carries the descriptor together with the file's identity, so that later calls can tell whether
 * the name still leads to the same file. Where locks or hard links cannot be had, creation falls
 * back to a plain exclusive create.
 */
#include "platform/exclusive_create.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "platform/atomic_replace.h"
#include "platform/dir_cache.h"
#include "platform/dir_read_ahead.h"
#include "platform/dos_path.h"

namespace {

bool g_no_locks = false;

// The birth time is optional: has_birth records whether the file system supplied it, and its
// absence is no failure.
bool IdentityOf(int dirfd, const char* path, int flags, FileIdentity& id) {
  struct statx sx {};
  if (statx(dirfd, path, flags, STATX_INO | STATX_BTIME, &sx) != 0) return false;
  id.dev = (static_cast<uint64_t>(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
  id.ino = sx.stx_ino;
  id.has_birth = (sx.stx_mask & STATX_BTIME) != 0;
  id.birth_sec = sx.stx_btime.tv_sec;
  id.birth_nsec = sx.stx_btime.tv_nsec;
  return true;
}

bool IdentityOfOpen(int fd, FileIdentity& id) { return IdentityOf(fd, "", AT_EMPTY_PATH, id); }

bool PathNamesFile(const std::string& host_path, const FileIdentity& id) {
  FileIdentity now;
  // AT_SYMLINK_NOFOLLOW: a link put at the path is compared as itself, not as its target.
  return IdentityOf(AT_FDCWD, host_path.c_str(), AT_SYMLINK_NOFOLLOW, now) && now == id;
}

// Where the name leads; false when it cannot lead anywhere (a directory of it is missing).
bool Place(std::string_view name, MarkerFile& marker) {
  ResolvedPath resolved = ResolveDosPath(name);
  if (resolved.host.empty() || resolved.dir_missing) return false;
  marker.host = resolved.host;
  marker.host_dir = resolved.host_dir.empty() ? "." : resolved.host_dir;
  marker.leaf = resolved.leaf;
  return true;
}

enum class LockTry { kTaken, kBusy, kUnsupported };

LockTry TryLock(int fd) {
  if (g_no_locks) return LockTry::kUnsupported;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return LockTry::kTaken;
  // A call cut short by a signal counts as busy, so an uncertain answer never passes for a free
  // lock.
  if (errno == EWOULDBLOCK || errno == EINTR) return LockTry::kBusy;
  return LockTry::kUnsupported;  // ENOLCK, EOPNOTSUPP, EINVAL, EBADF: no locks here
}

std::string LeafOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The plain way: one exclusive create, then a lock when one can be had.
CreateOutcome CreatePlain(const std::string& host_path, MarkerFile& out) {
  int fd = open(host_path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0644);
  if (fd < 0) return errno == EEXIST ? CreateOutcome::kExists : CreateOutcome::kFailed;
  out.fd = fd;
  // A missing lock does not undo the creation: the outcome stays kCreated and `locked` tells the
  // caller.
  out.locked = TryLock(fd) == LockTry::kTaken;
  IdentityOfOpen(fd, out.id);
  return CreateOutcome::kCreated;
}

CreateOutcome CreateAt(const std::string& host_dir, const std::string& host_path,
                       MarkerFile& out);

}  // namespace

bool FileIdentity::operator==(const FileIdentity& other) const {
  // An inode number can be used again after a delete; the birth time tells the two files apart,
  // but only when both sides have one.
  return dev == other.dev && ino == other.ino &&
         (!has_birth || !other.has_birth ||
          (birth_sec == other.birth_sec && birth_nsec == other.birth_nsec));
}

MarkerFile::MarkerFile(MarkerFile&& other) noexcept
    : fd(std::exchange(other.fd, -1)),
      locked(std::exchange(other.locked, false)),
      id(other.id),
      host(std::move(other.host)),
      host_dir(std::move(other.host_dir)),
      leaf(std::move(other.leaf)) {}

MarkerFile& MarkerFile::operator=(MarkerFile&& other) noexcept {
  if (this != &other) {
    // Closed first, or the old descriptor would leak and its lock stay held.
    Close();
    fd = std::exchange(other.fd, -1);
    locked = std::exchange(other.locked, false);
    id = other.id;
    host = std::move(other.host);
    host_dir = std::move(other.host_dir);
    leaf = std::move(other.leaf);
  }
  return *this;
}

MarkerFile::~MarkerFile() { Close(); }

void MarkerFile::Close() {
  if (fd >= 0) close(fd);
  fd = -1;
  locked = false;
}

CreateOutcome CreateMarkerFile(std::string_view name, MarkerFile& out) {
  out = MarkerFile{};
  if (!Place(name, out)) return CreateOutcome::kFailed;
  const DirChange change = BeginDirChange(out.host_dir);
  CreateOutcome outcome = CreateAt(out.host_dir, out.host, out);
  if (outcome == CreateOutcome::kCreated) NoteEntryAdded(change, out.leaf);
  return outcome;
}

namespace {

CreateOutcome CreateAt(const std::string& host_dir, const std::string& host_path,
                       MarkerFile& out) {
  if (g_no_locks) return CreatePlain(host_path, out);
  // Made and locked under a name of our own, then linked to its name: the name never shows an
  // unlocked file while its creator lives.
  std::string dir = host_dir;
  if (dir.back() != '/') dir += '/';
  RemoveStaleTemporaries(host_dir, LeafOf(host_path));
  for (unsigned n = 0; n < 100; ++n) {
    std::string temp = dir + TemporaryLeaf(LeafOf(host_path), n);
    int fd = open(temp.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      // No room for a second name (or no right to make one): the plain way.
      return CreatePlain(host_path, out);
    }
    if (TryLock(fd) != LockTry::kTaken) {
      unlink(temp.c_str());
      close(fd);
      return CreatePlain(host_path, out);
    }
    // link never replaces an existing name, so of several creators one gets it and the others see
    // EEXIST. The lock belongs to the open file, not to the name, and therefore outlasts the
    // unlink of the temporary name.
    int linked = link(temp.c_str(), host_path.c_str());
    // Saved at once, because the unlink below may overwrite errno.
    int link_error = errno;
    unlink(temp.c_str());
    if (linked == 0) {
      out.fd = fd;
      out.locked = true;
      IdentityOfOpen(fd, out.id);
      return CreateOutcome::kCreated;
    }
    close(fd);
    if (link_error == EEXIST) return CreateOutcome::kExists;
    // A file system without hard links: the plain way.
    if (link_error == EPERM || link_error == EOPNOTSUPP || link_error == EMLINK)
      return CreatePlain(host_path, out);
    return CreateOutcome::kFailed;
  }
  return CreateOutcome::kFailed;
}

}  // namespace

// On kUnlocked the probe keeps the descriptor and its lock, so a second prober sees kHeld until it
// closes. On kNoLocks it has no lock, and no descriptor either when the open failed. `modified` is
// written only once a regular file was seen.
HolderState ProbeMarkerHolder(std::string_view name, MarkerFile& probe, int64_t& modified) {
  probe = MarkerFile{};
  if (!Place(name, probe)) return HolderState::kGone;
  const std::string& host_path = probe.host;
  // O_NONBLOCK keeps an open from hanging on a FIFO or device; O_NOFOLLOW makes a symbolic link
  // fail with ELOOP, reported as kNotAFile.
  int fd = open(host_path.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  // flock needs no write access, so a read-only descriptor serves as well.
  if (fd < 0 && errno == EACCES)
    fd = open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return HolderState::kGone;
    if (errno == ELOOP || errno == EISDIR || errno == ENXIO) return HolderState::kNotAFile;
    // Not ours to open: only its age can tell.
    struct stat st {};
    if (lstat(host_path.c_str(), &st) != 0) return HolderState::kGone;
    if (!S_ISREG(st.st_mode)) return HolderState::kNotAFile;
    modified = static_cast<int64_t>(st.st_mtime);
    IdentityOf(AT_FDCWD, host_path.c_str(), AT_SYMLINK_NOFOLLOW, probe.id);
    return HolderState::kNoLocks;
  }
  probe.fd = fd;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    probe.Close();
    return HolderState::kNotAFile;
  }
  modified = static_cast<int64_t>(st.st_mtime);
  IdentityOfOpen(fd, probe.id);
  switch (TryLock(fd)) {
    case LockTry::kBusy:
      probe.Close();
      return HolderState::kHeld;
    case LockTry::kUnsupported:
      return HolderState::kNoLocks;
    case LockTry::kTaken:
      break;
  }
  probe.locked = true;
  // Replaced between the open and the lock: judge the new one afresh.
  if (!PathNamesFile(host_path, probe.id)) {
    probe.Close();
    return HolderState::kGone;
  }
  return HolderState::kUnlocked;
}

bool MarkerStillThere(const MarkerFile& marker) {
  return !marker.host.empty() && PathNamesFile(marker.host, marker.id);
}

int RemoveMarker(MarkerFile& marker) {
  int result = 0;
  // A name that now leads to another file is left alone, and the result is still 0. The descriptor
  // closes after the unlink, so a lock held by the marker covers the removal.
  if (MarkerStillThere(marker)) {
    const DirChange change = BeginDirChange(marker.host_dir);
    if (unlink(marker.host.c_str()) == 0)
      NoteEntryRemoved(change, marker.leaf);
    else if (errno != ENOENT)
      result = -1;
  }
  marker.Close();
  return result;
}

void TouchMarker(const MarkerFile& marker) {
  if (marker.host.empty()) return;
  NoteFileChanged(marker.id.dev, marker.id.ino);
  // Null times set both stamps to the current time.
  utimensat(AT_FDCWD, marker.host.c_str(), nullptr, 0);
}

// While on, TryLock answers kUnsupported and CreateAt goes straight to CreatePlain.
void ForceNoFileLocks(bool on) { g_no_locks = on; }
