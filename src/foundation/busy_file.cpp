#include "foundation/busy_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/dates.h"
#include "platform/dir_cache.h"
#include "platform/dos_path.h"
#include "platform/stamps.h"

namespace {

struct BusyFileRec {
  bool ours = false;
  std::string host;      // host path of the file we created
  std::string host_dir;  // its directory
  std::string leaf;      // its name as created
  dev_t dev = 0;
  ino_t ino = 0;
};

BusyFileRec& Busy() {
  static BusyFileRec rec;
  return rec;
}

// The file at the path is the very one this run created.
bool SameFile(const BusyFileRec& rec) {
  struct stat st {};
  return stat(rec.host.c_str(), &st) == 0 && st.st_dev == rec.dev && st.st_ino == rec.ino;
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
      struct stat st {};
      fstat(fd, &st);
      close(fd);
      rec.ours = true;
      rec.host = host;
      rec.host_dir = resolved.host_dir;
      rec.leaf = resolved.leaf;
      rec.dev = st.st_dev;
      rec.ino = st.st_ino;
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
      if (unlink(host.c_str()) == 0) NoteEntryRemoved(resolved.host_dir, resolved.leaf);
    }
  }
  if (errno == EEXIST) return BusyClaim::kAnotherRun;
  return BusyClaim::kCannotCreate;
}

bool BusyFileIsOurs() {
  BusyFileRec& rec = Busy();
  if (rec.ours && !SameFile(rec)) rec.ours = false;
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
