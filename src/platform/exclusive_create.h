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
#include <string_view>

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
  std::string host;      // where it was found or made
  std::string host_dir;  // the directory that holds it
  std::string leaf;      // its name there
  MarkerFile() = default;
  MarkerFile(const MarkerFile&) = delete;
  MarkerFile& operator=(const MarkerFile&) = delete;
  MarkerFile(MarkerFile&& other) noexcept;
  MarkerFile& operator=(MarkerFile&& other) noexcept;
  ~MarkerFile();
  void Close();
};

enum class CreateOutcome { kCreated, kExists, kFailed };
// Creates the empty file `name` (DOS form, resolved case-blind; mode 0644 less the umask) when
// no entry of that name exists, locked where the file system allows.
CreateOutcome CreateMarkerFile(std::string_view name, MarkerFile& out);

enum class HolderState {
  kUnlocked,    // a plain file that no process holds locked; `probe` now holds its lock
  kHeld,        // another process holds it locked
  kNoLocks,     // the file system takes no locks: no holder can be told
  kGone,        // no entry of that name any more
  kNotAFile,    // a directory, link or other non-regular entry
  kFailed,      // it cannot be opened
};
// Looks at an existing marker file (DOS form) without following a link and without waiting. With
// kUnlocked, `probe` keeps the file open and locked, so no other process can judge it at the
// same time; `modified` is its last-write time (seconds since 1970) for every outcome that
// opened it.
HolderState ProbeMarkerHolder(std::string_view name, MarkerFile& probe, int64_t& modified);

// True while the marker's name still names the very file (not removed or replaced since).
bool MarkerStillThere(const MarkerFile& marker);
// Removes the marker's name when it still names the very file, and closes it. 0, or -1 when it
// could not be removed (a name that is gone or names another file counts as removed).
int RemoveMarker(MarkerFile& marker);
// Sets the marker's last-write time to now.
void TouchMarker(const MarkerFile& marker);

// For tests: behave as on a file system that takes no locks.
void ForceNoFileLocks(bool on);
