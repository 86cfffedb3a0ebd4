/*
 * Turns a host entry's status into the attribute, stamp and size a DOS search reports, in two
 * steps. ReadFactsAt gathers raw facts from the system, and InfoFromFacts derives the result from
 * those facts alone, so they can be gathered early on another thread. Both ReadHostEntry forms run
 * the two steps together, differing in whether the name is resolved from a path or an open
 * directory.
 */
#include "platform/dir_search.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "platform/stamps.h"

namespace {

constexpr uint8_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kDirectory = 0x10,
                  kArchive = 0x20;

// The entry `path` relative to the directory `dir_fd` (or AT_FDCWD).
bool ReadFactsAt(int dir_fd, const char* path, HostEntryFacts& facts) {
  struct statx sx {};
  constexpr unsigned kMask = STATX_BASIC_STATS | STATX_BTIME;
  facts = HostEntryFacts{};
  // Links are followed first, so a link reports its target's mode, size and times. Only when that
  // fails is the link itself looked at; if this succeeds, the entry counts as dangling.
  if (statx(dir_fd, path, 0, kMask, &sx) != 0) {
    if (statx(dir_fd, path, AT_SYMLINK_NOFOLLOW, kMask, &sx) != 0) return false;
    facts.dangling = true;
  }
  facts.found = true;
  facts.mode = sx.stx_mode;
  facts.size = sx.stx_size;
  facts.modified = sx.stx_mtime.tv_sec;
  // Not every file system records a birth time; the returned mask tells whether this one did.
  facts.has_birth = (sx.stx_mask & STATX_BTIME) != 0;
  facts.born = facts.has_birth ? sx.stx_btime.tv_sec : 0;
  facts.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  facts.inode = sx.stx_ino;
  return true;
}

bool ReadEntryAt(int dir_fd, const char* path, std::string_view name, bool creation_stamp,
                 HostEntryInfo& info) {
  HostEntryFacts facts;
  if (!ReadFactsAt(dir_fd, path, facts)) return false;
  info = InfoFromFacts(facts, name, creation_stamp);
  return true;
}

}  // namespace

HostDirHandle::HostDirHandle(const std::string& host_dir)
    : fd_(open(host_dir.empty() ? "." : host_dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}

HostDirHandle::HostDirHandle(HostDirHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

HostDirHandle& HostDirHandle::operator=(HostDirHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    // The source is left with -1, so its destructor does not close the descriptor now owned here.
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

HostDirHandle::~HostDirHandle() {
  if (fd_ >= 0) close(fd_);
}

bool ReadHostEntry(const std::string& host_dir, std::string_view name, bool creation_stamp,
                   HostEntryInfo& info) {
  const std::string path = host_dir.empty() ? std::string(name)
                           : host_dir.back() == '/' ? host_dir + std::string(name)
                                                    : host_dir + "/" + std::string(name);
  return ReadEntryAt(AT_FDCWD, path.c_str(), name, creation_stamp, info);
}

bool ReadHostEntry(const HostDirHandle& dir, std::string_view name, bool creation_stamp,
                   HostEntryInfo& info) {
  if (!dir.IsOpen()) return false;
  // The view need not end in a zero byte, which the system call needs.
  const std::string path(name);
  return ReadEntryAt(dir.Descriptor(), path.c_str(), name, creation_stamp, info);
}

bool ReadHostEntryFacts(int dir_fd, const char* name, HostEntryFacts& facts) {
  return ReadFactsAt(dir_fd, name, facts);
}

HostEntryInfo InfoFromFacts(const HostEntryFacts& facts, std::string_view name,
                            bool creation_stamp) {
  HostEntryInfo info;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") info.attr |= kHidden;
  if (facts.dangling) {
    info.attr |= kSystem;
  } else if (S_ISDIR(facts.mode)) {
    info.attr |= kDirectory;
  } else if (S_ISREG(facts.mode)) {
    info.attr |= kArchive;
  } else {
    info.attr |= kSystem;
  }
  if (!(facts.mode & S_IWUSR)) info.attr |= kReadOnly;
  const int64_t seconds = creation_stamp && facts.has_birth ? facts.born : facts.modified;
  info.stamp = PackHostTime(static_cast<std::time_t>(seconds));
  // A plain cast would wrap: a 5 GiB file would show as 1 GiB.
  info.size = facts.size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(facts.size);
  return info;
}

bool SearchTakesEntry(uint8_t attr, uint16_t search_attr) {
  // Read-only and archive never keep an entry out. A hidden directory (12h) searched with 10h
  // leaves 02h, so it is skipped; with 12h nothing is left and it is found.
  uint8_t special = attr & (kHidden | kSystem | kDirectory);
  return (special & ~static_cast<uint8_t>(search_attr & 0xFF)) == 0;
}
