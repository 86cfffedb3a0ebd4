// Moving a file to a new name, and the version of a file that a replacement
// (AtomicReplace::CommitIfUnchanged) checks right before it renames.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_path.h"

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
HostFileVersion HostFileVersionOf(const ResolvedPath& name);

// The version of the file at a host path (exists false when there is none).
HostFileVersion HostFileVersionAt(const std::string& host_path);

// The result of a replacement that found the file replaced no longer the version given:
// nothing is renamed and the file stays as it is.
constexpr int kHostFileChanged = 1;
