#include "platform/host_new_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/dir_cache.h"
#include "platform/dos_errors.h"
#include "platform/dos_path.h"

namespace {

std::string DirKey(const ResolvedPath& p) { return p.host_dir.empty() ? "." : p.host_dir; }

int ErrorOf(int err, bool dir_missing) {
  return err == EEXIST ? -kDosFileExists : -DosErrorFromErrno(err, dir_missing);
}

// rename(2) that fails with EEXIST instead of replacing. Where the file system does not know
// the no-replace flag, a hard link to the new name (which never replaces) and the removal of
// the old name do the same.
int RenameNoReplace(const char* from, const char* to) {
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return -1;
  if (link(from, to) != 0) return -1;
  unlink(from);
  return 0;
}

}  // namespace

int HostCreateNew(std::string_view name) {
  ResolvedPath p = ResolveDosPath(name);
  if (p.host.empty()) return -kDosFileNotFound;
  if (p.exists) return -kDosFileExists;
  int fd = open(p.host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return ErrorOf(errno, p.dir_missing);
  NoteEntryAdded(DirKey(p), p.leaf);
  return fd;
}

int HostRenameNoReplace(std::string_view old_name, std::string_view new_name) {
  ResolvedPath from = ResolveDosPath(old_name);
  ResolvedPath to = ResolveDosPath(new_name);
  if (!from.exists) return -DosErrorFromErrno(ENOENT, from.dir_missing);
  if (to.dir_missing) return -kDosPathNotFound;
  if (to.exists) return -kDosFileExists;
  if (RenameNoReplace(from.host.c_str(), to.host.c_str()) != 0) return ErrorOf(errno, false);
  NoteEntryRemoved(DirKey(from), from.leaf);
  NoteEntryAdded(DirKey(to), to.leaf);
  return 0;
}
