#include "foundation/busy_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/dates.h"
#include "foundation/run_state.h"
#include "platform/dir_cache.h"
#include "platform/dos_path.h"
#include "platform/stamps.h"

namespace {

struct FileIdentity {
  uint64_t dev = 0, ino = 0;
  bool has_birth = false;
  int64_t birth_sec = 0;
  uint32_t birth_nsec = 0;
  bool operator==(const FileIdentity& other) const {
    return dev == other.dev && ino == other.ino &&
           (!has_birth || !other.has_birth ||
            (birth_sec == other.birth_sec && birth_nsec == other.birth_nsec));
  }
};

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

struct BusyFileRec {
  bool ours = false;
  std::string host;      // host path of the file we created
  std::string host_dir;  // its directory
  std::string leaf;      // its name as created
  // Identity of the file: device, inode and, where the file system keeps it, birth time
  // (an inode number may be reused by a file made after ours was removed).
  FileIdentity id;
};

BusyFileRec& Busy() {
  static BusyFileRec rec;
  return rec;
}

// The file at the path is the very one this run created.
bool SameFile(const BusyFileRec& rec) {
  FileIdentity now;
  return IdentityOf(AT_FDCWD, rec.host.c_str(), 0, now) && now == rec.id;
}

// Seconds since 1970 of a file's last write, as the packed stamps compare them.
int64_t AgeBaseOf(const struct stat& st) {
  return DosStampToUnixTime(PackHostTime(st.st_mtime));
}

int CreateExclusive(const std::string& host) {
  return open(host.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0644);
}

}  // namespace

BusyClaim ClaimBusyFile(const std::string& path, int64_t now) {
  BusyFileRec& rec = Busy();
  rec = BusyFileRec{};
  ResolvedPath resolved = ResolveDosPath(path);
  if (resolved.host.empty() || resolved.dir_missing) return BusyClaim::kCannotCreate;
  const std::string& host = resolved.host;
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = CreateExclusive(host);
    if (fd >= 0) {
      FileIdentity id;
      IdentityOf(fd, "", AT_EMPTY_PATH, id);
      close(fd);
      rec.ours = true;
      rec.host = host;
      rec.host_dir = resolved.host_dir;
      rec.leaf = resolved.leaf;
      rec.id = id;
      NoteEntryAdded(resolved.host_dir, resolved.leaf);
      return BusyClaim::kOurs;
    }
    if (errno != EEXIST || attempt > 0) break;
    struct stat st {};
    if (lstat(host.c_str(), &st) != 0) continue;  // gone meanwhile: try once more
    if (!S_ISREG(st.st_mode)) return BusyClaim::kCannotCreate;
    if (AgeBaseOf(st) + kBusyFileMaxAge > now) return BusyClaim::kAnotherRun;
    // Stale: remove it, but only while it is still the file judged stale.
    struct stat again {};
    if (lstat(host.c_str(), &again) == 0 && again.st_ino == st.st_ino &&
        again.st_mtime == st.st_mtime) {
      if (unlink(host.c_str()) == 0)
        NoteEntryRemoved(resolved.host_dir, resolved.leaf);
      else if (errno != ENOENT)
        return BusyClaim::kCannotCreate;  // a stale file that cannot go: no run holds it
    }
  }
  if (errno == EEXIST) return BusyClaim::kAnotherRun;
  return BusyClaim::kCannotCreate;
}

bool BusyFileIsOurs() {
  BusyFileRec& rec = Busy();
  if (rec.ours && !SameFile(rec)) {
    // Removed or replaced by another run: the exit step must leave that one alone.
    rec.ours = false;
    Run().busy_file_not_ours = true;
  }
  return rec.ours;
}

void RefreshBusyFile() {
  if (!BusyFileIsOurs()) return;
  utimensat(AT_FDCWD, Busy().host.c_str(), nullptr, 0);
}

void ReleaseBusyFile() {
  BusyFileRec& rec = Busy();
  if (!BusyFileIsOurs()) return;
  if (unlink(rec.host.c_str()) == 0) NoteEntryRemoved(rec.host_dir, rec.leaf);
  rec.ours = false;
}
