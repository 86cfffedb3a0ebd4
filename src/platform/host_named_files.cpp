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
// of a regular file never wait anyway). The descriptor or -error.
int TakeRegularFile(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -kDosAccessDenied;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

}  // namespace

int HostOpenExisting(std::string_view name, HostAccess access) {
  ResolvedPath p = ResolveDosPath(name);
  int fd = open(p.host.c_str(), OpenFlags(access));
  if (fd < 0) {
    // A FIFO opened for writing without a reader: not a file either.
    if (errno == ENXIO) return -kDosAccessDenied;
    return Fail(p);
  }
  return TakeRegularFile(fd);
}

int HostDeleteAndCreate(std::string_view name, HostAccess access, unsigned permissions) {
  ResolvedPath p = ResolveDosPath(name);
  const DirChange change = BeginDirChange(DirKey(p));
  if (p.exists) {
    struct stat st {};
    if (stat(p.host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && unlink(p.host.c_str()) == 0) {
      NoteEntryRemoved(change, p.leaf);
    }
  }
  int fd = open(p.host.c_str(), OpenFlags(access) | O_CREAT | O_TRUNC, permissions);
  if (fd < 0) {
    if (errno == ENXIO) return -kDosAccessDenied;
    return Fail(p);
  }
  fd = TakeRegularFile(fd);
  if (fd < 0) return fd;
  NoteEntryAdded(change, p.leaf);
  return fd;
}

int HostDelete(std::string_view name) {
  ResolvedPath p = ResolveDosPath(name);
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
  const DirChange from_change = BeginDirChange(DirKey(from));
  const DirChange to_change = BeginDirChange(DirKey(to));
  if (std::rename(from.host.c_str(), to.host.c_str()) != 0) {
    return -DosErrorFromErrno(errno, false);
  }
  NoteEntryRemoved(from_change, from.leaf);
  NoteEntryAdded(to_change, to.leaf);
  return 0;
}

int HostMakeDir(std::string_view name) {
  ResolvedPath p = ResolveDosPath(name);
  const DirChange change = BeginDirChange(DirKey(p));
  if (mkdir(p.host.c_str(), 0777) != 0) return Fail(p);
  NoteEntryAdded(change, p.leaf);
  return 0;
}

int HostStat(std::string_view name, struct stat& st) {
  ResolvedPath p = ResolveDosPath(name);
  if (stat(p.host.c_str(), &st) != 0) return Fail(p);
  return 0;
}

bool HostIsRegularFile(std::string_view name) {
  struct stat st {};
  return HostStat(name, st) == 0 && S_ISREG(st.st_mode);
}

bool HostIsSameFile(std::string_view a, std::string_view b) {
  ResolvedPath pa = ResolveDosPath(a), pb = ResolveDosPath(b);
  if (!pa.exists || !pb.exists) return false;
  struct stat sa {}, sb {};
  if (stat(pa.host.c_str(), &sa) != 0 || stat(pb.host.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
