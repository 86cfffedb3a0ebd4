/*
 * Moves a file by a single rename and takes versions of files from stat, which callers can compare
 * to see whether a file changed. A move refuses the cases it can tell beforehand, begins a
 * directory change, renames, and passes the change on to the cached listings only after success.
 */
#include "platform/host_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dir_cache.h"
#include "platform/dos_errors.h"
#include "platform/dos_path.h"

namespace {

// Any failing stat, not just a missing file, gives the default version, so two failed lookups
// compare equal.
HostFileVersion VersionOfHostPath(const std::string& host) {
  HostFileVersion version;
  struct stat st {};
  if (stat(host.c_str(), &st) != 0) return version;
  version.exists = true;
  version.device = static_cast<uint64_t>(st.st_dev);
  version.inode = static_cast<uint64_t>(st.st_ino);
  version.size = static_cast<int64_t>(st.st_size);
  version.change_seconds = static_cast<int64_t>(st.st_ctim.tv_sec);
  version.change_nanoseconds = static_cast<int64_t>(st.st_ctim.tv_nsec);
  return version;
}

}  // namespace

HostFileVersion HostFileVersionAt(const std::string& host_path) { return VersionOfHostPath(host_path); }

HostFileVersion HostFileVersionOf(std::string_view name) {
  return VersionOfHostPath(ResolveDosPath(name).host);
}

HostFileVersion HostFileVersionOf(const ResolvedPath& name) { return VersionOfHostPath(name.host); }

int HostMoveFile(std::string_view old_name, std::string_view new_name, bool replace) {
  return HostMoveFile(ResolveDosPath(old_name), ResolveDosPath(new_name), replace);
}

// Whether the source is there is left to the rename itself, which sees the disk as it is now.
int HostMoveFile(const ResolvedPath& from, const ResolvedPath& to, bool replace) {
  if (from.host.empty()) return -DosErrorFromErrno(ENOENT, from.dir_missing);
  if (to.dir_missing) return -kDosPathNotFound;
  // rename would replace the link itself and leave the file it points to untouched; lstat is used
  // because stat would look through the link.
  struct stat link_st {};
  if (replace && lstat(to.host.c_str(), &link_st) == 0 && S_ISLNK(link_st.st_mode))
    return -kDosNotSameDevice;
  // Must begin before the rename, since NoteEntryRenamed below needs this value; a failed rename
  // returns without a note.
  const DirRename change = BeginDirRename(from.host_dir.empty() ? "." : from.host_dir,
                                          to.host_dir.empty() ? "." : to.host_dir);
  const int renamed =
      replace ? std::rename(from.host.c_str(), to.host.c_str())
              : renameat2(AT_FDCWD, from.host.c_str(), AT_FDCWD, to.host.c_str(), RENAME_NOREPLACE);
  if (renamed != 0) {
    if (errno == ENOENT) return -DosErrorFromErrno(ENOENT, from.dir_missing);
    if (errno == EEXIST) return -kDosAccessDenied;
    // A file system that does not know RENAME_NOREPLACE answers EINVAL, and a kernel without
    // renameat2 ENOSYS. They share the code of EXDEV, so the caller has one case to handle by
    // copying.
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS) return -kDosNotSameDevice;
    return -DosErrorFromErrno(errno);
  }
  // The cached listings follow the change (a large area is not scanned again for each move).
  NoteEntryRenamed(change, from.leaf, to.leaf);
  return 0;
}
