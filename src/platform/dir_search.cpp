#include "platform/dir_search.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/stamps.h"

namespace {

constexpr uint8_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kDirectory = 0x10,
                  kArchive = 0x20;

}  // namespace

bool ReadHostEntry(const std::string& host_dir, std::string_view name, bool creation_stamp,
                   HostEntryInfo& info) {
  std::string path = host_dir.empty() ? std::string(name)
                     : host_dir.back() == '/' ? host_dir + std::string(name)
                                              : host_dir + "/" + std::string(name);
  struct statx sx {};
  unsigned mask = STATX_BASIC_STATS | (creation_stamp ? STATX_BTIME : 0u);
  bool dangling = false;
  if (statx(AT_FDCWD, path.c_str(), 0, mask, &sx) != 0) {
    if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, mask, &sx) != 0) return false;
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

bool SearchTakesEntry(uint8_t attr, uint16_t search_attr) {
  uint8_t special = attr & (kHidden | kSystem | kDirectory);
  return (special & ~static_cast<uint8_t>(search_attr & 0xFF)) == 0;
}
