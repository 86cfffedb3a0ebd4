#include "platform/dir_cache.h"

#include "platform/dos_errors.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <map>

namespace {

struct CacheSlot {
  std::shared_ptr<DirListing> listing;
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{};
  timespec ctime{};
  // The scan began so soon after the directory's last change that a change in the same clock
  // tick could be missing from it: the listing is scanned again at its next use.
  bool racy = false;
};

// File times come from a coarse clock; a change this close to a scan may carry an older time.
constexpr long long kRacyNanos = 30'000'000;

long long Nanos(const timespec& t) { return t.tv_sec * 1'000'000'000LL + t.tv_nsec; }

std::map<std::string, CacheSlot>& Cache() {
  static std::map<std::string, CacheSlot> cache;
  return cache;
}

long g_scan_count = 0;

bool Less(const DirEntryName& a, const DirEntryName& b) {
  if (a.upper != b.upper) return a.upper < b.upper;
  return a.name < b.name;
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The absolute form of a host directory path, the key of the cache.
std::string AbsoluteDir(const std::string& host_dir) {
  std::string dir = host_dir.empty() ? std::string(".") : host_dir;
  if (dir[0] != '/') {
    char buf[4096];
    if (getcwd(buf, sizeof buf)) dir = std::string(buf) + "/" + dir;
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

void Remember(CacheSlot& slot, const struct stat& st) {
  slot.dev = st.st_dev;
  slot.ino = st.st_ino;
  slot.mtime = st.st_mtim;
  slot.ctime = st.st_ctim;
}

// Gives the slot a listing of its own before a change, so running searches keep theirs.
DirListing& Writable(CacheSlot& slot) {
  if (slot.listing.use_count() > 1) slot.listing = std::make_shared<DirListing>(*slot.listing);
  return *slot.listing;
}

}  // namespace

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

std::shared_ptr<const DirListing> GetDirListing(const std::string& host_dir) {
  std::string key = AbsoluteDir(host_dir);
  struct stat st {};
  if (stat(key.c_str(), &st) != 0) {
    Cache().erase(key);
    return nullptr;
  }
  if (!S_ISDIR(st.st_mode)) {
    Cache().erase(key);
    errno = ENOTDIR;
    return nullptr;
  }
  auto it = Cache().find(key);
  if (it != Cache().end() && it->second.dev == st.st_dev && it->second.ino == st.st_ino &&
      SameTime(it->second.mtime, st.st_mtim) && SameTime(it->second.ctime, st.st_ctim) &&
      !it->second.racy) {
    return it->second.listing;
  }
  timespec scan_start{};
  clock_gettime(CLOCK_REALTIME, &scan_start);
  DIR* d = opendir(key.c_str());
  if (!d) {
    Cache().erase(key);
    return nullptr;
  }
  ++g_scan_count;
  auto listing = std::make_shared<DirListing>();
  listing->dir = key;
  while (dirent* e = readdir(d)) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    listing->entries.push_back({std::string(name), UpperAscii(name)});
  }
  closedir(d);
  std::sort(listing->entries.begin(), listing->entries.end(), Less);
  CacheSlot& slot = Cache()[key];
  slot.listing = listing;
  Remember(slot, st);
  long long changed = std::max(Nanos(st.st_mtim), Nanos(st.st_ctim));
  slot.racy = Nanos(scan_start) - changed <= kRacyNanos;
  return listing;
}

const DirEntryName* FindEntryNoCase(const DirListing& listing, std::string_view name) {
  DirEntryName probe{std::string(), UpperAscii(name)};
  auto it = std::lower_bound(listing.entries.begin(), listing.entries.end(), probe,
                             [](const DirEntryName& a, const DirEntryName& b) {
                               return a.upper < b.upper;
                             });
  const DirEntryName* first = nullptr;
  for (; it != listing.entries.end() && it->upper == probe.upper; ++it) {
    if (it->name == name) return &*it;
    if (!first) first = &*it;
  }
  return first;
}

namespace {

// After a change of our own: a cached listing of the same directory is changed by `apply` and
// takes on the directory's new times; when the directory is gone or replaced it is dropped.
template <typename Apply>
void UpdateSlot(const std::string& host_dir, Apply apply) {
  std::string key = AbsoluteDir(host_dir);
  auto it = Cache().find(key);
  if (it == Cache().end()) return;
  struct stat st {};
  if (stat(key.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_dev != it->second.dev ||
      st.st_ino != it->second.ino) {
    Cache().erase(it);
    return;
  }
  apply(Writable(it->second));
  Remember(it->second, st);
}

}  // namespace

std::shared_ptr<const DirListing> GetDirListingOrError(const std::string& host_dir,
                                                       int& dos_error) {
  auto listing = GetDirListing(host_dir);
  if (!listing) dos_error = DosErrorFromErrno(errno == ENOENT ? ENOTDIR : errno);
  return listing;
}

void NoteEntryAdded(const std::string& host_dir, std::string_view name) {
  UpdateSlot(host_dir, [&](DirListing& l) {
    DirEntryName entry{std::string(name), UpperAscii(name)};
    auto pos = std::lower_bound(l.entries.begin(), l.entries.end(), entry, Less);
    if (pos != l.entries.end() && pos->name == entry.name) return;
    l.entries.insert(pos, std::move(entry));
  });
}

void NoteEntryRemoved(const std::string& host_dir, std::string_view name) {
  UpdateSlot(host_dir, [&](DirListing& l) {
    DirEntryName entry{std::string(name), UpperAscii(name)};
    auto pos = std::lower_bound(l.entries.begin(), l.entries.end(), entry, Less);
    if (pos != l.entries.end() && pos->name == entry.name) l.entries.erase(pos);
  });
}

void InvalidateDirListing(const std::string& host_dir) { Cache().erase(AbsoluteDir(host_dir)); }

void InvalidateDirCache() { Cache().clear(); }

long DirScanCount() { return g_scan_count; }
