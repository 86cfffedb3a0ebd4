#include "platform/dir_search.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "platform/stamps.h"

namespace {

constexpr uint8_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kDirectory = 0x10,
                  kArchive = 0x20;

// The entry `path` relative to the directory `dir_fd` (or AT_FDCWD).
bool ReadEntryAt(int dir_fd, const char* path, std::string_view name, bool creation_stamp,
                 HostEntryInfo& info) {
  struct statx sx {};
  unsigned mask = STATX_BASIC_STATS | (creation_stamp ? STATX_BTIME : 0u);
  bool dangling = false;
  if (statx(dir_fd, path, 0, mask, &sx) != 0) {
    if (statx(dir_fd, path, AT_SYMLINK_NOFOLLOW, mask, &sx) != 0) return false;
    dangling = true;
  }
  info.attr = 0;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") info.attr |= kHidden;
  if (dangling) {
    info.attr |= kSystem;
  } else if (S_ISDIR(sx.stx_mode)) {
    info.attr |= kDirectory;
  } else if (S_ISREG(sx.stx_mode)) {
    info.attr |= kArchive;
  } else {
    info.attr |= kSystem;
  }
  if (!(sx.stx_mode & S_IWUSR)) info.attr |= kReadOnly;
  const statx_timestamp& ts =
      (creation_stamp && (sx.stx_mask & STATX_BTIME)) ? sx.stx_btime : sx.stx_mtime;
  info.stamp = PackHostTime(static_cast<std::time_t>(ts.tv_sec));
  info.size = sx.stx_size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(sx.stx_size);
  return true;
}

}  // namespace

HostDirHandle::HostDirHandle(const std::string& host_dir)
    : fd_(open(host_dir.empty() ? "." : host_dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}

HostDirHandle::HostDirHandle(HostDirHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

HostDirHandle& HostDirHandle::operator=(HostDirHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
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
  const std::string path(name);
  return ReadEntryAt(dir.Descriptor(), path.c_str(), name, creation_stamp, info);
}

bool SearchTakesEntry(uint8_t attr, uint16_t search_attr) {
  uint8_t special = attr & (kHidden | kSystem | kDirectory);
  return (special & ~static_cast<uint8_t>(search_attr & 0xFF)) == 0;
}
