// Exclusive creation of a marker file whose holder is told by an advisory lock.
//
// The creator locks the file before its name appears (it is made under a temporary name,
// locked, and linked to its name in one step that fails when the name exists), and holds the
// lock for as long as it keeps the descriptor. So a process that finds the file can tell a live
// holder (locked) from a file that a killed process left behind (unlocked). Where the file
// system takes no locks the file is made by a plain exclusive create and no holder can be told.
// The descriptors are closed on exec: a child program never keeps a lock alive.
#pragma once

#include <cstdint>
#include <string>

// Which file a path names: device, inode and, where the file system keeps it, birth time (an
// inode number may be reused by a file made after the first was removed).
struct FileIdentity {
  uint64_t dev = 0, ino = 0;
  bool has_birth = false;
  int64_t birth_sec = 0;
  uint32_t birth_nsec = 0;
  bool operator==(const FileIdentity& other) const;
};

// An open marker file; closes (and so unlocks) itself when destroyed.
struct MarkerFile {
  int fd = -1;
  bool locked = false;  // this process holds the advisory lock
  FileIdentity id;
  MarkerFile() = default;
  MarkerFile(const MarkerFile&) = delete;
  MarkerFile& operator=(const MarkerFile&) = delete;
  MarkerFile(MarkerFile&& other) noexcept;
  MarkerFile& operator=(MarkerFile&& other) noexcept;
  ~MarkerFile();
  void Close();
};

enum class CreateOutcome { kCreated, kExists, kFailed };
// Creates the empty file `host_path` (mode 0644 less the umask) in directory `host_dir` when no
// entry of that name exists, locked where the file system allows.
CreateOutcome CreateMarkerFile(const std::string& host_dir, const std::string& host_path,
                               MarkerFile& out);

enum class HolderState {
  kUnlocked,    // a plain file that no process holds locked; `probe` now holds its lock
  kHeld,        // another process holds it locked
  kNoLocks,     // the file system takes no locks: no holder can be told
  kGone,        // no entry of that name any more
  kNotAFile,    // a directory, link or other non-regular entry
  kFailed,      // it cannot be opened
};
// Looks at an existing marker file without following a link and without waiting. With
// kUnlocked, `probe` keeps the file open and locked, so no other process can judge it at the
// same time; `modified` is its last-write time (seconds since 1970) for every outcome that
// opened it.
HolderState ProbeMarkerHolder(const std::string& host_path, MarkerFile& probe, int64_t& modified);

// True when `host_path` names the file `id` (not following a link).
bool PathNamesFile(const std::string& host_path, const FileIdentity& id);
// Removes `host_path` when it still names the file `id`. 0, or -1 when it could not be removed
// (a missing entry counts as removed).
int RemoveIfSameFile(const std::string& host_path, const FileIdentity& id);
// Sets the file's last-write time to now.
void TouchFile(const std::string& host_path);

// For tests: behave as on a file system that takes no locks.
void ForceNoFileLocks(bool on);
