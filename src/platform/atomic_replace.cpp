#include "platform/atomic_replace.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/dir_cache.h"
#include "platform/dos_errors.h"
#include "platform/dos_path.h"
#include "platform/dos_wildcard.h"
#include "platform/host_open_files.h"

namespace {

int LastError() { return -DosErrorFromErrno(errno); }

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
    if (name[0] == '.' && TemporaryParts(name, leaf, owner) && owner > 0 && owner != getpid())
      found.emplace_back(name);
  }
  return found;
}

// A temporary name's process is gone (not this one, and no process has its number).
bool IsStale(pid_t owner) {
  if (owner <= 0 || owner == getpid()) return false;
  return kill(owner, 0) != 0 && errno == ESRCH;  // a live process (or one we may not see) stays
}

// Removes the temporaries among `left` (names a listing gave) that were made for a file `takes`
// and whose process is gone; they leave the list. Only plain files are removed.
template <typename Takes>
void RemoveTemporaries(const std::string& host_dir, std::vector<std::string>& left, Takes takes) {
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
    if (unlink((dir + name).c_str()) == 0) NoteEntryRemoved(change, name);
  }
}

}  // namespace

std::string TemporaryLeaf(std::string_view leaf, unsigned number) {
  return "." + std::string(leaf) + "." + std::to_string(getpid()) + "." + std::to_string(number);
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

void RemoveStaleTemporariesBeside(std::string_view dos_name) {
  const ResolvedPath resolved = ResolveDosPath(dos_name);
  if (resolved.dir_missing || resolved.host.empty() || resolved.leaf.empty()) return;
  RemoveStaleTemporaries(DirOf(resolved.host), LeafOf(resolved.host));
}

void RemoveStaleTemporaries(const std::string& host_dir, std::string_view leaf) {
  // The directory is looked through once; the names of this leaf are taken from what was found.
  std::vector<std::string>* left = LeftoverNames(host_dir, TemporariesOfOthers);
  if (left != nullptr) RemoveTemporaries(host_dir, *left, [leaf](std::string_view target) {
    return CompareNoCase(target, leaf) == 0;
  });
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

int AtomicReplace::Open(std::string_view target) {
  Abort();
  failed_ = false;
  ResolvedPath resolved = ResolveDosPath(target);
  if (resolved.dir_missing) return -kDosPathNotFound;
  if (resolved.host.empty() || resolved.leaf.empty()) return -kDosFileNotFound;
  dest_ = resolved.host;
  // A symbolic link keeps pointing at the file it names: that file is the one replaced. A link
  // that names nothing is replaced itself.
  struct stat link_st {};
  char linked[PATH_MAX];
  if (lstat(dest_.c_str(), &link_st) == 0 && S_ISLNK(link_st.st_mode) &&
      realpath(dest_.c_str(), linked) != nullptr) {
    dest_ = linked;
  }
  dest_dir_ = DirOf(dest_);
  dest_leaf_ = LeafOf(dest_);
  // (A directory in the target's place is found by the rename, which leaves it alone.)
  struct stat st {};
  const bool replacing = stat(dest_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  RemoveStaleTemporaries(dest_dir_, dest_leaf_);

  // A hidden name of our own beside the target, never an existing file.
  const std::string dir = dest_dir_ + (dest_dir_.back() == '/' ? "" : "/");
  const DirChange change = BeginDirChange(dest_dir_);
  for (unsigned n = 0; n < 100; ++n) {
    std::string temp = dir + TemporaryLeaf(dest_leaf_, n);
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return LastError();
    }
    fd_ = fd;
    temp_ = temp;
    NoteEntryAdded(change, LeafOf(temp_));
    if (replacing && fchmod(fd_, st.st_mode & 07777) != 0) {
      int error = LastError();
      Abort();
      return error;
    }
    return 0;
  }
  return -kDosAccessDenied;
}

int AtomicReplace::Write(const void* data, std::size_t size) {
  if (fd_ < 0 || failed_) return -kDosInvalidHandle;
  int64_t written = HostWriteBlock(fd_, data, size);
  if (written >= 0 && static_cast<std::size_t>(written) == size) return 0;
  failed_ = true;
  return written < 0 ? static_cast<int>(written) : -kDosDiskFull;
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
  if (fd_ < 0) return 0;  // finished before
  int result = HostFlushToDisk(fd_);
  int closed = HostClose(fd_);
  fd_ = -1;
  if (result == 0) result = closed;
  if (result < 0) Abort();
  return result;
}

int AtomicReplace::Commit() {
  int result = Finish();
  if (result < 0) return result;
  const DirChange change = BeginDirChange(dest_dir_);
  if (rename(temp_.c_str(), dest_.c_str()) != 0) {
    result = LastError();
    Abort();
    return result;
  }
  NoteEntryRemoved(change, LeafOf(temp_));
  NoteEntryAdded(change, dest_leaf_);
  temp_.clear();
  return 0;
}

int AtomicReplace::CommitNew() {
  int result = Finish();
  if (result < 0) return result;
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
    const DirChange change = BeginDirChange(dest_dir_);
    if (unlink(temp_.c_str()) == 0) NoteEntryRemoved(change, LeafOf(temp_));
  }
  temp_.clear();
  failed_ = false;
}
