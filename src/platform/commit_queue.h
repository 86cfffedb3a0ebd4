// Replacements whose flush to the disk does not hold up the run. A finished temporary file is
// handed over closed, by its name; a few flush threads take the files in the order they came
// and flush them at the same time (each through a descriptor of its own, open only while it
// flushes), and the program's own thread renames each one into place in the order the files
// came, once its own bytes are on the disk and every file before it is in place. Pending
// commits hold no descriptor: however many lists a run keeps open, the queue takes none from
// them but the few its threads flush through. A file is therefore never renamed into place
// before its bytes are on the disk, and the files appear in the order the run finished them.
//
// While a commit is pending the old file (or none) still stands under the name. Whatever is
// about to use such a name waits for its commit: resolving a DOS path whose directory and
// name (case-blind) are those of a pending commit's target or temporary file, searching its
// directory, and starting a child process (which may read any file). The end of a run
// completes every pending commit; a run killed before that leaves the old files whole and
// its temporary files behind, which the next replace beside them removes.
//
// The rename and what the owner learns of its outcome run on the program's own thread, inside
// whichever call completes the commit: a completion must not end the run (it may log, count
// and keep what a later step looks at).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct stat;

struct PendingCommit {
  // The host path of the finished temporary file, closed. When a flush thread cannot open it
  // (no descriptor free), the program's own thread flushes it when it completes the commit.
  std::string temp;
  // Host paths whose use must wait for this commit: the temporary file, the file replaced and
  // the name the caller gave when that is a symbolic link.
  std::vector<std::string> names;
  // The identity (device and inode) of the directory `known_dir` when the caller looked at it
  // already (the replacement made its temporary file there): names in it are not looked up
  // again. Empty when not known.
  std::string known_dir;
  uint64_t known_device = 0;
  uint64_t known_inode = 0;
  // Runs on the program's thread once the flush is over, with its result (0 or minus a DOS
  // error code): renames (or, after a failed flush, removes) the temporary file and returns
  // the outcome.
  std::function<int(int flushed)> complete;
  // Told the outcome of `complete` (may be empty).
  std::function<void(int result)> done;
};

// Hands a finished replacement to the queue. Commits whose flush is over are completed first
// (in order); when many are pending, this waits for the oldest.
void QueueCommit(PendingCommit commit);

// Completes the commits at the head of the queue whose flush is over; waits for nothing.
void CompleteFlushedCommits();
// Waits for every pending commit and completes them in order.
void CompleteAllCommits();
// Completes (in order, waiting as needed) every commit up to the last one that names the file
// `leaf` (case-blind) in the host directory `host_dir`. False when none does.
bool CompleteCommitsOf(const std::string& host_dir, std::string_view leaf);
// The same for every commit of a file in the host directory; `seen`, when given, is the
// directory's status just looked at (its identity is taken from it).
bool CompleteCommitsIn(const std::string& host_dir, const struct stat* seen = nullptr);

// Whether replacements go through the queue (a program turns it on for its run; off, a
// commit in order is made at once, flush and rename, as the caller waits). Turned off, every
// pending commit completes and the flush threads end.
void UseCommitQueue(bool on);
bool CommitQueueInUse();

// Closes a descriptor on a flush thread (at once when none runs): the last reference to a file
// replaced by a rename, whose blocks are freed when it goes. On a file system that discards
// freed blocks this waits for the disk, which the run then does not.
void LetGoLater(int fd);
// Whether a descriptor handed to LetGoLater now would be closed on a flush thread (false: at
// once, so holding the file open for it would gain nothing).
bool CanLetGoLater();

// The number of commits not yet completed.
std::size_t PendingCommitCount();
