#include "platform/host_named_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/dir_cache.h"
#include "platform/dos_errors.h"
#include "platform/dos_path.h"

namespace {

int Fail(const ResolvedPath& p) { return -DosErrorFromErrno(errno, p.dir_missing); }

std::string DirKey(const ResolvedPath& p) { return p.host_dir.empty() ? "." : p.host_dir; }

int OpenFlags(HostAccess access) {
  int flags = access == HostAccess::kRead    ? O_RDONLY
              : access == HostAccess::kWrite ? O_WRONLY
                                             : O_RDWR;
  // Never wait in open: a named pipe without a writer would hold the run forever.
  return flags | O_NONBLOCK | O_CLOEXEC;
}

// Keeps a descriptor only for a regular file, and in blocking mode from now on (reads and writes
// of a regular file never wait anyway). `flags` are those it was opened with: the status flags
// are set from them without asking the system for them first. The descriptor or -error.
int TakeRegularFile(int fd, int flags) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -kDosAccessDenied;
  }
  fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

}  // namespace

int HostOpenExisting(std::string_view name, HostAccess access) {
  return HostOpenExisting(ResolveDosPath(name), access);
}

int HostOpenExisting(const ResolvedPath& p, HostAccess access) {
  const int flags = OpenFlags(access);
  int fd = open(p.host.c_str(), flags);
  if (fd < 0) {
    // A FIFO opened for writing without a reader: not a file either.
    if (errno == ENXIO) return -kDosAccessDenied;
    return Fail(p);
  }
  return TakeRegularFile(fd, flags);
}

int HostDeleteAndCreate(std::string_view name, HostAccess access, unsigned permissions) {
  return HostDeleteAndCreate(ResolveDosPath(name), access, permissions);
}

int HostDeleteAndCreate(const ResolvedPath& p, HostAccess access, unsigned permissions) {
  const DirChange change = BeginDirChange(DirKey(p));
  bool removed = false;
  if (p.exists) {
    struct stat st {};
    removed = stat(p.host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && unlink(p.host.c_str()) == 0;
  }
  // The listing follows the removal and the creation in one step.
  const std::string_view gone = removed ? std::string_view(p.leaf) : std::string_view();
  const int flags = OpenFlags(access) | O_CREAT | O_TRUNC;
  int fd = open(p.host.c_str(), flags, permissions);
  if (fd < 0) {
    const int error = errno;
    if (removed) NoteEntryRemoved(change, p.leaf);
    if (error == ENXIO) return -kDosAccessDenied;
    errno = error;
    return Fail(p);
  }
  fd = TakeRegularFile(fd, flags);
  if (fd < 0) {
    if (removed) NoteEntryRemoved(change, p.leaf);
    return fd;
  }
  NoteEntriesChanged(change, gone, p.leaf);
  return fd;
}

int HostDelete(std::string_view name) { return HostDelete(ResolveDosPath(name)); }

int HostDelete(const ResolvedPath& p) {
  struct stat st {};
  if (lstat(p.host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return -kDosAccessDenied;
  const DirChange change = BeginDirChange(DirKey(p));
  if (unlink(p.host.c_str()) != 0) return Fail(p);
  NoteEntryRemoved(change, p.leaf);
  return 0;
}

int HostRename(std::string_view old_name, std::string_view new_name) {
  ResolvedPath from = ResolveDosPath(old_name);
  ResolvedPath to = ResolveDosPath(new_name);
  if (!from.exists) return -DosErrorFromErrno(ENOENT, from.dir_missing);
  if (to.dir_missing) return -kDosPathNotFound;
  const DirRename change = BeginDirRename(DirKey(from), DirKey(to));
  if (std::rename(from.host.c_str(), to.host.c_str()) != 0) {
    return -DosErrorFromErrno(errno, false);
  }
  NoteEntryRenamed(change, from.leaf, to.leaf);
  return 0;
}

int HostMakeDir(std::string_view name) {
  ResolvedPath p = ResolveDosPath(name);
  const DirChange change = BeginDirChange(DirKey(p));
  if (mkdir(p.host.c_str(), 0777) != 0) return Fail(p);
  NoteEntryAdded(change, p.leaf);
  return 0;
}

int HostStat(std::string_view name, struct stat& st) { return HostStat(ResolveDosPath(name), st); }

int HostStat(const ResolvedPath& p, struct stat& st) {
  if (stat(p.host.c_str(), &st) != 0) return Fail(p);
  return 0;
}

bool HostIsRegularFile(std::string_view name) {
  struct stat st {};
  return HostStat(name, st) == 0 && S_ISREG(st.st_mode);
}

bool HostIsSameFile(std::string_view a, std::string_view b) {
  return HostIsSameFile(ResolveDosPath(a), ResolveDosPath(b));
}

// Both are looked at anew: a file made or removed since they were resolved counts as it is now.
bool HostIsSameFile(const ResolvedPath& pa, const ResolvedPath& pb) {
  if (pa.host.empty() || pb.host.empty()) return false;
  struct stat sa {}, sb {};
  if (stat(pa.host.c_str(), &sa) != 0 || stat(pb.host.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
