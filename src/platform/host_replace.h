// Putting a finished file (flushed with HostFlushToDisk) in the place of another under the
// name the caller wrote it as (FILES.B$$ over FILES.BBS): a symbolic link keeps pointing at
// the replaced file and the old file's permission bits stay.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos_path.h"

// Renames `old_name` over `new_name` in one rename(2). When `new_name` is a symbolic link, the
// file it names is replaced and the link stays; the replaced file's permission bits pass to the
// new one. 0 / -error (17 when the two lie on different file systems).
int HostRenameOverKeepingLink(std::string_view old_name, std::string_view new_name);

// Moves a file to a new name in one rename(2): over an existing file when `replace`, else never
// over an existing name (the system checks in the same step). 0 / -error: 5 when the new name
// is taken and not to be replaced; 17 when the two lie on different file systems, the file
// system cannot make that check, or the file to replace is a symbolic link (the caller copies
// then, through the link).
int HostMoveFile(std::string_view old_name, std::string_view new_name, bool replace);
int HostMoveFile(const ResolvedPath& old_name, const ResolvedPath& new_name, bool replace);

// One version of a file: what stat(2) says of it (through a symbolic link). A write, a
// truncation, an append or a file put in its place changes the size, the change time or the
// inode.
struct HostFileVersion {
  bool exists = false;
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t change_seconds = 0;
  int64_t change_nanoseconds = 0;
  bool operator==(const HostFileVersion&) const = default;
};
// The version of the file a DOS-form name names now (exists false when there is none).
HostFileVersion HostFileVersionOf(std::string_view name);

// The result of HostReplaceIfUnchanged when the file at the new name is not the version given.
constexpr int kHostFileChanged = 1;
// HostRenameOverKeepingLink, only while the file at `new_name` (the file a link names) is still
// `expected` (a name that had no file must still have none): the version is read once more
// right before the rename(2). Returns 0, minus a DOS error code, or kHostFileChanged: then
// nothing is renamed and both files stay as they are. Between that last look and the rename
// another program can still change the file; no call of the system closes that gap.
int HostReplaceIfUnchanged(std::string_view old_name, std::string_view new_name,
                           const HostFileVersion& expected);
