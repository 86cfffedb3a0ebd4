#include "platform/atomic_replace.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dir_cache.h"
#include "platform/dos_errors.h"
#include "platform/dos_path.h"
#include "platform/dos_wildcard.h"
#include "platform/commit_queue.h"
#include "platform/host_named_files.h"
#include "platform/host_open_files.h"

namespace {

int LastError() { return -DosErrorFromErrno(errno); }

// How many temporary names beside one target are tried before giving up.
constexpr unsigned kTemporaryTries = 100;

// The name is spelled in the portable file name characters only, which every file system
// takes (letters, digits, '.', '_', '-').
bool IsPortableName(std::string_view name) {
  for (const char c : name) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter && !(c >= '0' && c <= '9') && c != '.' && c != '_' && c != '-') return false;
  }
  return !name.empty();
}

// This process's number, asked for once (a child process starts another program at once and
// names no temporaries).
pid_t OwnProcess() {
  static const pid_t own = getpid();
  return own;
}

std::string LeafOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DirOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The parts of a temporary name ".LEAF.<pid>.<n>": the leaf and the process number; false
// when the name is not of that form.
bool TemporaryParts(std::string_view name, std::string_view& leaf, pid_t& owner) {
  if (name.size() < 6 || name[0] != '.') return false;
  const std::size_t last = name.rfind('.');
  if (last == name.size() - 1 || last < 3) return false;
  const std::size_t before = name.rfind('.', last - 1);
  if (before == std::string_view::npos || before <= 1 || before + 1 == last ||
      last - before - 1 > 9)
    return false;
  for (std::size_t i = before + 1; i < name.size(); ++i)
    if (i != last && (name[i] < '0' || name[i] > '9')) return false;
  leaf = name.substr(1, before - 1);
  owner = static_cast<pid_t>(std::stol(std::string(name.substr(before + 1, last - before - 1))));
  return true;
}

// The names in a listing that have the form of a temporary name of another process.
std::vector<std::string> TemporariesOfOthers(const DirListing& listing) {
  std::vector<std::string> found;
  for (std::size_t i = 0; i < listing.Size(); ++i) {
    const std::string_view name = listing.NameAt(i);
    std::string_view leaf;
    pid_t owner = 0;
    if (name[0] == '.' && TemporaryParts(name, leaf, owner) && owner > 0 && owner != OwnProcess())
      found.emplace_back(name);
  }
  return found;
}

// A temporary name's process is gone (not this one, and no process has its number).
bool IsStale(pid_t owner) {
  if (owner <= 0 || owner == OwnProcess()) return false;
  return kill(owner, 0) != 0 && errno == ESRCH;  // a live process (or one we may not see) stays
}

// Removes the temporaries among `left` (names a listing gave) that were made for a file `takes`
// and whose process is gone; they leave the list. Only plain files are removed. True when a
// name was removed from the directory.
template <typename Takes>
bool RemoveTemporaries(const std::string& host_dir, std::vector<std::string>& left, Takes takes) {
  bool removed = false;
  const std::string dir = host_dir.empty() || host_dir.back() == '/' ? host_dir : host_dir + "/";
  for (auto it = left.begin(); it != left.end();) {
    std::string_view target;
    pid_t owner = 0;
    if (!TemporaryParts(*it, target, owner) || !takes(target) || !IsStale(owner)) {
      ++it;
      continue;
    }
    const std::string name = std::move(*it);
    it = left.erase(it);
    struct stat st {};
    if (lstat((dir + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const DirChange change = BeginDirChange(host_dir);
    if (unlink((dir + name).c_str()) == 0) {
      NoteEntryRemoved(change, name);
      removed = true;
    }
  }
  return removed;
}

// A temporary made for `target` belongs to the file `leaf` (names compared case-blind).
bool SameLeaf(std::string_view leaf, std::string_view target) {
  return CompareNoCase(target, leaf) == 0;
}

}  // namespace

std::string TemporaryLeaf(std::string_view leaf, unsigned number) {
  return "." + std::string(leaf) + "." + std::to_string(OwnProcess()) + "." + std::to_string(number);
}

int SyncDirectoryOf(std::string_view dos_name) {
  const ResolvedPath resolved = ResolveDosPath(dos_name);
  if (resolved.dir_missing || resolved.host.empty()) return -kDosPathNotFound;
  const int fd = open(DirOf(resolved.host).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return LastError();
  const int result = HostFlushToDisk(fd);
  HostClose(fd);
  return result;
}

int FlushFileSystemOf(const std::string& host_path) {
  const int fd = open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return LastError();
  const int result = syncfs(fd) == 0 ? 0 : LastError();
  HostClose(fd);
  return result;
}

void RemoveStaleTemporariesBeside(std::string_view dos_name) {
  const ResolvedPath resolved = ResolveDosPath(dos_name);
  if (resolved.dir_missing || resolved.host.empty() || resolved.leaf.empty()) return;
  RemoveStaleTemporaries(DirOf(resolved.host), LeafOf(resolved.host));
}

void RemoveStaleTemporaries(const std::string& host_dir, std::string_view leaf) {
  // The directory is looked through once; the names of this leaf are taken from what was found.
  std::vector<std::string>* left = LeftoverNames(host_dir, TemporariesOfOthers);
  if (left != nullptr)
    RemoveTemporaries(host_dir, *left, [leaf](std::string_view target) { return SameLeaf(leaf, target); });
}

void RemoveStaleTemporariesLike(std::string_view dos_dir, std::string_view leaf_mask) {
  const ResolvedPath resolved = ResolveDosPath(dos_dir);
  if (resolved.dir_missing || resolved.host.empty()) return;
  std::vector<std::string>* left = LeftoverNames(resolved.host, TemporariesOfOthers);
  if (left != nullptr) RemoveTemporaries(resolved.host, *left, [leaf_mask](std::string_view target) {
    return MatchDosWildcard(leaf_mask, target);
  });
}

AtomicReplace::~AtomicReplace() { Abort(); }

// Takes the target (a DOS-form name): the file replaced, its directory and leaf; `replacing`
// and its permission bits `mode` when a plain file stands there. 0 or minus a DOS error code.
int AtomicReplace::Target(std::string_view target, bool& replacing, unsigned& mode) {
  Abort();
  failed_ = false;
  finished_ = false;
  known_dir_ = false;
  ResolvedPath resolved = ResolveDosPath(target);
  if (resolved.dir_missing) return -kDosPathNotFound;
  if (resolved.host.empty() || resolved.leaf.empty()) return -kDosFileNotFound;
  dest_ = resolved.host;
  // A symbolic link keeps pointing at the file it names: that file is the one replaced. A link
  // that names nothing is replaced itself.
  // The resolution's look at the name serves a plain file; only a link is looked through.
  named_.clear();
  if (resolved.plain_file) {
    dest_dir_ = DirOf(dest_);
    dest_leaf_ = LeafOf(dest_);
    replacing = true;
    mode = resolved.file_mode;
    return 0;
  }
  struct stat st {};
  bool seen = lstat(dest_.c_str(), &st) == 0;
  char linked[PATH_MAX];
  if (seen && S_ISLNK(st.st_mode)) {
    if (realpath(dest_.c_str(), linked) != nullptr) {
      named_ = dest_;
      dest_ = linked;
    }
    seen = stat(dest_.c_str(), &st) == 0;
  }
  dest_dir_ = DirOf(dest_);
  dest_leaf_ = LeafOf(dest_);
  // (A directory in the target's place is found by the rename, which leaves it alone.)
  replacing = seen && S_ISREG(st.st_mode);
  mode = replacing ? static_cast<unsigned>(st.st_mode & 07777) : 0;
  return 0;
}

int AtomicReplace::Open(std::string_view target) {
  bool replacing = false;
  unsigned mode = 0;
  if (const int rc = Target(target, replacing, mode); rc < 0) return rc;
  return Make(replacing, mode, nullptr);
}

int AtomicReplace::Open(std::string_view target, MadeTemporaries& made) {
  bool replacing = false;
  unsigned mode = 0;
  if (const int rc = Target(target, replacing, mode); rc < 0) return rc;
  return Make(replacing, mode, &made);
}

int AtomicReplace::OpenDeferred(std::string_view target, MadeTemporaries& made) {
  bool replacing = false;
  unsigned mode = 0;
  if (const int rc = Target(target, replacing, mode); rc < 0) return rc;
  // The longest name MakeDeferred may try, in a directory where a temporary file was made.
  const std::size_t longest = TemporaryLeaf(dest_leaf_, kTemporaryTries - 1).size();
  const auto found = made.name_max.find(dest_dir_);
  if (found != made.name_max.end() && IsPortableName(dest_leaf_) &&
      longest <= static_cast<std::size_t>(found->second) &&
      dest_dir_.size() + 1 + longest < PATH_MAX) {
    deferred_ = true;
    deferred_replacing_ = replacing;
    deferred_mode_ = mode;
    return 0;
  }
  return Make(replacing, mode, &made);
}

int AtomicReplace::MakeDeferred(DeferredGroup& group) {
  if (!deferred_) return -kDosInvalidHandle;
  deferred_ = false;
  DeferredGroup::Dir& dir = group.dirs[dest_dir_];
  if (!dir.read) {
    // One look at the directory for the group: the leftovers picked from its listing, which
    // then goes (the files made here are not noted in it).
    dir.read = true;
    DirChange change = BeginDirChange(dest_dir_);
    std::vector<std::string>* left = PickedLeftoverNames(change);
    if (left == nullptr) left = LeftoverNamesAt(change, TemporariesOfOthers);
    if (left != nullptr) dir.left = *left;
    EndDirGroup(change);
  }
  const std::string_view leaf = dest_leaf_;
  RemoveTemporaries(dest_dir_, dir.left, [leaf](std::string_view t) { return SameLeaf(leaf, t); });
  if (const int rc = CreateTemporary(deferred_replacing_, deferred_mode_); rc < 0) return rc;
  return std::exchange(fd_, -1);
}

// Makes the temporary file beside the target, with the permission bits of the file replaced.
int AtomicReplace::CreateTemporary(bool replacing, unsigned mode) {
  // A hidden name of our own beside the target, never an existing file.
  const std::string dir = dest_dir_ + (dest_dir_.back() == '/' ? "" : "/");
  for (unsigned n = 0; n < kTemporaryTries; ++n) {
    std::string temp = dir + TemporaryLeaf(dest_leaf_, n);
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return LastError();
    }
    fd_ = fd;
    temp_ = std::move(temp);
    if (replacing && fchmod(fd_, mode) != 0) {
      int error = LastError();
      Abort();
      return error;
    }
    return 0;
  }
  return -kDosAccessDenied;
}

int AtomicReplace::Make(bool replacing, unsigned mode, MadeTemporaries* made) {
  // What killed runs left beside the target goes first. The one look at the directory before
  // the change serves both: picking the leftovers from its listing, and the change itself
  // unless a leftover was removed.
  DirChange change = BeginDirChange(dest_dir_);
  std::vector<std::string>* left = PickedLeftoverNames(change);
  if (left == nullptr) left = LeftoverNamesAt(change, TemporariesOfOthers);
  const std::string_view leaf = dest_leaf_;
  if (left != nullptr &&
      RemoveTemporaries(dest_dir_, *left, [leaf](std::string_view t) { return SameLeaf(leaf, t); }))
    change = BeginDirChange(dest_dir_);

  if (const int rc = CreateTemporary(replacing, mode); rc < 0) return rc;
  known_dir_ = change.known;
  dir_device_ = change.device;
  dir_inode_ = change.inode;
  NoteEntryAdded(change, LeafOf(temp_));
  if (made != nullptr && made->name_max.find(dest_dir_) == made->name_max.end()) {
    struct statfs facts {};
    if (fstatfs(fd_, &facts) == 0 && facts.f_namelen > 0) made->name_max[dest_dir_] = facts.f_namelen;
  }
  return 0;
}

int AtomicReplace::OpenAs(std::string_view target, std::string_view temp_name,
                          bool private_file) {
  bool replacing = false;
  unsigned mode = 0;
  if (const int rc = Target(target, replacing, mode); rc < 0) return rc;
  // The temporary name is resolved once: the file is made under the host path found.
  const ResolvedPath temp = ResolveDosPath(temp_name);
  const int fd = HostDeleteAndCreate(temp, HostAccess::kWrite, private_file ? 0640 : 0666);
  if (fd < 0) return fd;
  fd_ = fd;
  temp_ = temp.host;
  if (replacing && !private_file && fchmod(fd_, mode) != 0) {
    int error = LastError();
    Abort();
    return error;
  }
  return 0;
}

int AtomicReplace::Write(const void* data, std::size_t size) {
  if (fd_ < 0 || failed_) return -kDosInvalidHandle;
  int64_t written = HostWriteBlock(fd_, data, size);
  if (written >= 0 && static_cast<std::size_t>(written) == size) return 0;
  failed_ = true;
  return written < 0 ? static_cast<int>(written) : -kDosDiskFull;
}

int AtomicReplace::TakeHandle() {
  if (fd_ < 0 || failed_) return -kDosInvalidHandle;
  return std::exchange(fd_, -1);
}

int AtomicReplace::ReopenHandle(bool append) {
  if (temp_.empty() || failed_ || finished_) return -kDosInvalidHandle;
  const int mode = append ? O_WRONLY | O_APPEND : O_RDWR;
  const int fd = open(temp_.c_str(), mode | O_CLOEXEC | O_NOFOLLOW);
  return fd >= 0 ? fd : LastError();
}

int AtomicReplace::ShareHandle() {
  if (fd_ < 0 || failed_) return -kDosInvalidHandle;
  const int fd = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  return fd >= 0 ? fd : LastError();
}

int AtomicReplace::SetModified(int64_t unix_seconds) {
  if (fd_ < 0 || failed_) return -kDosInvalidHandle;
  return HostSetOpenFileModified(fd_, unix_seconds);
}

int AtomicReplace::Finish() {
  if (temp_.empty()) return -kDosInvalidHandle;
  if (failed_) {
    Abort();
    return -kDosInvalidHandle;
  }
  if (finished_) return 0;
  // A descriptor handed to the caller (TakeHandle) was closed by it: a new one flushes.
  if (fd_ < 0 && (fd_ = open(temp_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)) < 0) {
    const int error = LastError();
    Abort();
    return error;
  }
  int result = HostFlushToDisk(fd_);
  int closed = HostClose(fd_);
  fd_ = -1;
  if (result == 0) result = closed;
  if (result < 0) Abort();
  else finished_ = true;
  return result;
}

int AtomicReplace::CloseUnflushed() {
  if (temp_.empty()) return -kDosInvalidHandle;
  if (failed_) {
    Abort();
    return -kDosInvalidHandle;
  }
  if (fd_ >= 0) {
    const int closed = HostClose(std::exchange(fd_, -1));
    if (closed < 0) {
      Abort();
      return closed;
    }
  }
  finished_ = true;
  return 0;
}

// Renames the finished temporary file over the target (see CommitIfUnchanged for `expected`);
// on a failure the temporary file goes.
int AtomicReplace::Rename(const HostFileVersion* expected, const DirChange* group) {
  // The last look at the file replaced, as near to the rename as the system allows.
  if (expected != nullptr && HostFileVersionAt(dest_) != *expected) {
    Abort();
    return kHostFileChanged;
  }
  // The file replaced is held open across the rename and let go by a flush thread: its blocks
  // are freed when its last reference goes, which waits for the disk where freed blocks are
  // discarded, and the run goes on meanwhile.
  const int old =
      CommitQueueInUse() && CanLetGoLater() ? open(dest_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1;
  const bool grouped = group != nullptr && group->dir == dest_dir_ && DirOf(temp_) == dest_dir_;
  DirRename change;
  if (!grouped) change = BeginDirRename(DirOf(temp_), dest_dir_);
  if (rename(temp_.c_str(), dest_.c_str()) != 0) {
    const int result = LastError();
    if (old >= 0) close(old);
    Abort();
    return result;
  }
  if (old >= 0) LetGoLater(old);
  if (!grouped) NoteEntryRenamed(change, LeafOf(temp_), dest_leaf_);
  temp_.clear();
  finished_ = false;
  return 0;
}

int AtomicReplace::Commit() {
  int result = Finish();
  if (result < 0) return result;
  CompleteAllCommits();
  return Rename(nullptr);
}

int AtomicReplace::CommitInGroup(const DirChange& group) {
  int result = Finish();
  if (result < 0) return result;
  CompleteAllCommits();
  return Rename(nullptr, &group);
}

std::string AtomicReplace::TempDir() const { return DirOf(temp_); }

int AtomicReplace::CommitIfUnchanged(const HostFileVersion& expected) {
  int result = Finish();
  if (result < 0) return result;
  CompleteAllCommits();
  return Rename(&expected);
}

int AtomicReplace::CommitInOrder(CommitDone done, const HostFileVersion* expected) {
  if (temp_.empty()) return -kDosInvalidHandle;
  if (failed_ || finished_ || !CommitQueueInUse()) {
    // (Without the queue, and for a finished file, the commit is made at once; a failed file
    // only goes.)
    int result = Finish();
    if (result < 0) return result;
    CompleteAllCommits();
    result = Rename(expected);
    if (done) done(result, true);
    return 0;
  }
  if (fd_ >= 0) {
    const int closed = HostClose(std::exchange(fd_, -1));
    if (closed < 0) {
      Abort();
      return closed;
    }
  }
  // The queue takes the file closed (a flush thread opens it to flush it) and a replacement of
  // its own with the same names: a pending commit holds no descriptor.
  auto later = std::make_shared<AtomicReplace>();
  later->dest_ = dest_;
  later->dest_dir_ = dest_dir_;
  later->dest_leaf_ = dest_leaf_;
  later->temp_ = std::exchange(temp_, std::string());
  later->finished_ = true;
  PendingCommit commit;
  commit.temp = later->temp_;
  commit.names = {later->temp_, later->dest_};
  if (known_dir_) {
    commit.known_dir = dest_dir_;
    commit.known_device = dir_device_;
    commit.known_inode = dir_inode_;
  }
  if (!named_.empty()) commit.names.push_back(named_);
  const bool check = expected != nullptr;
  const HostFileVersion version = check ? *expected : HostFileVersion{};
  auto on_disk = std::make_shared<bool>(false);
  commit.complete = [later, check, version, on_disk](int flushed) {
    if (flushed < 0) {
      later->Abort();
      return flushed;
    }
    *on_disk = true;
    return later->Rename(check ? &version : nullptr);
  };
  if (done) commit.done = [done = std::move(done), on_disk](int result) { done(result, *on_disk); };
  QueueCommit(std::move(commit));
  return 0;
}

int AtomicReplace::Keep() {
  const int result = Finish();
  if (result < 0) return result;
  temp_.clear();
  finished_ = false;
  return 0;
}

int AtomicReplace::CommitNew() {
  int result = Finish();
  if (result < 0) return result;
  CompleteAllCommits();
  // link(2) never replaces an existing name.
  const DirChange change = BeginDirChange(dest_dir_);
  if (link(temp_.c_str(), dest_.c_str()) != 0) {
    result = errno == EEXIST ? -kDosAccessDenied : LastError();
    Abort();
    return result;
  }
  NoteEntryAdded(change, dest_leaf_);
  Abort();  // the temporary name goes; the file lives on under the target's
  return 0;
}

void AtomicReplace::Abort() {
  if (fd_ >= 0) HostClose(fd_);
  fd_ = -1;
  if (!temp_.empty()) {
    const DirChange change = BeginDirChange(DirOf(temp_));
    if (unlink(temp_.c_str()) == 0) NoteEntryRemoved(change, LeafOf(temp_));
  }
  temp_.clear();
  failed_ = false;
  finished_ = false;
  deferred_ = false;
}
