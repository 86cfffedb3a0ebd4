// The one way a finished file replaces an older one: written whole under a temporary name
// beside the target, flushed to the disk, then renamed over the target in one rename(2).
// Until the rename the old file stays as it was; after it the new one is complete. Readers
// never see a half-written file, and a failure at any step loses nothing.
//
// A symbolic link at the target keeps pointing where it did: the file it names is the one
// replaced. The new file takes the old one's permission bits (a new file: 0666 less the
// umask). A replacement abandoned before Commit (an error, an exception, the end of the run)
// removes its temporary file.
//
//   AtomicReplace out;
//   if (out.Open("C:\\FILES\\FILES.BBS") < 0) ...;   // temporary file beside the target
//   out.Write(...); ...                              // as often as needed
//   if (out.Commit() < 0) ...;                       // flush, close, rename over the target
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dir_cache.h"
#include "platform/host_replace.h"

// The name of this process's temporary file number `number` beside a file named `leaf`:
// ".LEAF.<pid>.<number>". The replace below, the busy file and the output lists name their
// temporaries so.
std::string TemporaryLeaf(std::string_view leaf, unsigned number);

// Flushes the directory that holds a DOS-form name to the disk, so the renames made in it so
// far outlast a crash of the machine before whatever the caller does next. 0 or minus a DOS
// error code.
int SyncDirectoryOf(std::string_view dos_name);

// Flushes the whole file system that holds the host file `host_path` to the disk (syncfs(2)):
// one flush for a group of files closed unflushed (AtomicReplace::CloseUnflushed) in place of
// one per file. 0 or minus a DOS error code (a failed write-back of any file there counts).
int FlushFileSystemOf(const std::string& host_path);

// Removes what killed runs left beside the host file `host_dir`/`leaf`: temporary names of the
// form above (the leaf in any case) whose process no longer runs. Nothing else is touched; a
// name of a live process and anything that is not a plain file stay. The directory is looked
// through for such names once in a run (dir_cache.h, LeftoverNames), not at every call.
void RemoveStaleTemporaries(const std::string& host_dir, std::string_view leaf);
// The same beside a DOS-form name (resolved case-blind); nothing when its directory is missing.
void RemoveStaleTemporariesBeside(std::string_view dos_name);
// The same in a DOS-form directory for every file whose name matches the DOS wildcard mask
// (files that get a new name each time, such as packets); nothing when the directory is missing.
void RemoveStaleTemporariesLike(std::string_view dos_dir, std::string_view leaf_mask);

// The directories in which the run has made a temporary file (AtomicReplace::Open, given
// this record), each with the longest name its file system takes. A replacement there whose
// temporary name is no longer and is spelled in the portable file name characters (letters,
// digits, '.', '_', '-') can have its temporary made later (OpenDeferred): making it at the
// start could fail only where making it later fails too (the directory is there and takes new
// files; the name fits), unless the directory or the system changes meanwhile.
struct MadeTemporaries {
  std::unordered_map<std::string, long> name_max;
};

// The directories of a group of temporary files made together at a step's end
// (AtomicReplace::MakeDeferred): each directory is looked at once for the whole group, what
// killed runs left there is picked from one listing, and its cached listing is dropped before
// the first file is made (the next use of the directory reads it anew).
struct DeferredGroup {
  struct Dir {
    bool read = false;                // the leftovers were picked
    std::vector<std::string> left;    // temporaries of other processes found there
  };
  std::unordered_map<std::string, Dir> dirs;
};

class AtomicReplace {
 public:
  AtomicReplace() = default;
  AtomicReplace(const AtomicReplace&) = delete;
  AtomicReplace& operator=(const AtomicReplace&) = delete;
  ~AtomicReplace();

  // Creates the temporary file beside the target (a DOS-form name, resolved case-blind; an
  // existing spelling of the name is the one replaced). 0 or minus a DOS error code.
  int Open(std::string_view target);
  // Open that records the directory of the temporary file made in `made`.
  int Open(std::string_view target, MadeTemporaries& made);
  // Open for a file finished only at a step's end: when `made` shows that the temporary file
  // can be made as well later (see MadeTemporaries), the target is taken now (its kind and
  // permission bits as they are now, a link followed) and no file is made: IsDeferred() is
  // true until MakeDeferred. Otherwise as Open. 0 or minus a DOS error code.
  int OpenDeferred(std::string_view target, MadeTemporaries& made);
  // Makes the temporary file of a deferred replacement (after removing what killed runs left
  // for its target), in `group`. The descriptor, open for writing, which the caller closes
  // before CloseUnflushed or Commit; or minus a DOS error code.
  int MakeDeferred(DeferredGroup& group);
  // Open with a temporary file of a given DOS-form name beside the target (FILES.B$$ beside
  // FILES.BBS) in place of a hidden one: a file of that name is replaced by the new one. A
  // private file (one that holds passwords) is made readable by its owner and group only and
  // keeps that, whatever the old file's permission bits were.
  int OpenAs(std::string_view target, std::string_view temp_name, bool private_file = false);
  // Appends bytes to the temporary file. 0 or minus a DOS error code (a short write counts as
  // a full disk). After a failure the replacement can only be abandoned.
  int Write(const void* data, std::size_t size);
  int Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
  // Hands the descriptor of the open temporary file to the caller, who closes it; the
  // replacement stays open (ReopenHandle gives a new one). The descriptor or minus a DOS error.
  int TakeHandle();
  // A new descriptor of the temporary file, open for reading and writing (close-on-exec), or
  // with `append` for writing at its end only. The descriptor or minus a DOS error code.
  int ReopenHandle(bool append = false);
  // A second descriptor of the open temporary file (close-on-exec), for writers that take a
  // plain descriptor; the caller closes it before Finish or Commit. The descriptor or minus a
  // DOS error code.
  int ShareHandle();
  // Gives the temporary file a last-write time (seconds since 1970), as a copy takes its
  // source's. 0 or minus a DOS error code.
  int SetModified(int64_t unix_seconds);
  // Flushes the temporary file to the disk and closes it. 0 or minus a DOS error code; on a
  // failure the temporary file is removed. Commit does it when it was not done.
  int Finish();
  // Closes the temporary file without flushing it, for a caller that flushes a group of them
  // at once (FlushFileSystemOf) before it commits each: Commit then only renames, so the
  // caller must not commit before that flush succeeded. 0 or minus a DOS error code; on a
  // failure the temporary file is removed.
  int CloseUnflushed();
  // Renames the finished temporary file over the target. 0 or minus a DOS error code; on a
  // failure the temporary file is removed and the target is as it was. Commits still pending
  // (CommitInOrder) are completed first, so files appear in the order they were finished.
  int Commit();
  // Commit for one file of a group put in place together in the directory of `group`
  // (BeginDirGroup, dir_cache.h), which holds both its names: the directory is not looked at
  // around the rename. A file whose names lie elsewhere is committed as by Commit.
  int CommitInGroup(const DirChange& group);
  // Commit only while the file replaced is still `expected` (a target that had no file must
  // still have none), looked at once more right before the rename: else kHostFileChanged,
  // the temporary file is removed and the target stays as it is.
  int CommitIfUnchanged(const HostFileVersion& expected);
  // Commit without waiting for the flush: the temporary file goes to the commit queue
  // (commit_queue.h), which flushes it and renames it into place after the commits before it.
  // `done` learns the outcome there: 0, minus a DOS error code (`on_disk` false when the flush
  // failed, true when the rename did), or kHostFileChanged when `expected` is given and the
  // target changed. It must not end the run. Returns 0 when the file was handed over, else
  // minus a DOS error code (nothing is renamed then).
  using CommitDone = std::function<void(int result, bool on_disk)>;
  int CommitInOrder(CommitDone done, const HostFileVersion* expected = nullptr);
  // Commit for a target that must not be replaced: the finished file takes the target's name
  // only when no file of that name exists (checked by the system in the same step); otherwise
  // -kDosAccessDenied, the temporary file is removed and the existing file stays whole.
  int CommitNew();
  // Flushes and closes the temporary file and leaves it under its name, beside the target
  // that stays as it was (a trial run shows what it would have written). 0 or minus a DOS
  // error code.
  int Keep();
  // Removes the temporary file; the target stays as it was.
  void Abort();

  bool IsOpen() const { return !temp_.empty(); }
  // Opened by OpenDeferred and its temporary file not yet made.
  bool IsDeferred() const { return deferred_; }
  // The host path of the temporary file while there is one (for tests).
  const std::string& TempPath() const { return temp_; }
  // The host path of the directory that holds the temporary file.
  std::string TempDir() const;

 private:
  int Target(std::string_view target, bool& replacing, unsigned& mode);
  int Make(bool replacing, unsigned mode, MadeTemporaries* made);
  int CreateTemporary(bool replacing, unsigned mode);
  int Rename(const HostFileVersion* expected, const DirChange* group = nullptr);
  int fd_ = -1;
  bool failed_ = false;
  bool finished_ = false;  // flushed and closed
  std::string dest_;      // host path of the file replaced (a link's target for a link)
  std::string named_;     // host path of the link when the target is one
  std::string dest_dir_;  // its directory
  std::string dest_leaf_;
  // The identity of dest_dir_ as Open looked at it (known_dir_ false when it did not).
  bool known_dir_ = false;
  uint64_t dir_device_ = 0;
  uint64_t dir_inode_ = 0;
  std::string temp_;      // host path of the temporary file, empty when there is none
  // Deferred (OpenDeferred): the file replaced was a plain file with these permission bits.
  bool deferred_ = false;
  bool deferred_replacing_ = false;
  unsigned deferred_mode_ = 0;
};
