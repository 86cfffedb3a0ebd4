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

char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// The names compared by their ASCII upper case, as unsigned bytes.
int CompareNoCase(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(UpperChar(a[i]));
    const auto y = static_cast<unsigned char>(UpperChar(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The listing order: the upper-cased name, then the name's bytes.
bool Less(std::string_view a, std::string_view b) {
  const int c = CompareNoCase(a, b);
  return c != 0 ? c < 0 : a < b;
}

// The position in the listing where the name stands or goes.
std::vector<uint32_t>::iterator LowerBound(DirListing& l, std::string_view name) {
  return std::lower_bound(l.entries.begin(), l.entries.end(), name,
                          [&l](uint32_t at, std::string_view n) { return Less(l.names.c_str() + at, n); });
}

// Drops the bytes of removed names once they are most of the block.
void CompactNames(DirListing& l) {
  if (l.dead * 2 < l.names.size()) return;
  std::string names;
  names.reserve(l.names.size() - l.dead);
  for (uint32_t& at : l.entries) {
    const std::string_view name = l.names.c_str() + at;
    at = static_cast<uint32_t>(names.size());
    names.append(name);
    names.push_back('\0');
  }
  l.names = std::move(names);
  l.dead = 0;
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
    listing->entries.push_back(static_cast<uint32_t>(listing->names.size()));
    listing->names.append(name);
    listing->names.push_back('\0');
  }
  closedir(d);
  listing->names.shrink_to_fit();
  listing->entries.shrink_to_fit();
  const char* names = listing->names.c_str();
  std::sort(listing->entries.begin(), listing->entries.end(),
            [names](uint32_t a, uint32_t b) { return Less(names + a, names + b); });
  CacheSlot& slot = Cache()[key];
  slot.listing = listing;
  Remember(slot, st);
  long long changed = std::max(Nanos(st.st_mtim), Nanos(st.st_ctim));
  slot.racy = Nanos(scan_start) - changed <= kRacyNanos;
  return listing;
}

std::string_view FindEntryNoCase(const DirListing& listing, std::string_view name) {
  const char* names = listing.names.c_str();
  auto it = std::lower_bound(listing.entries.begin(), listing.entries.end(), name,
                             [names](uint32_t at, std::string_view n) {
                               return CompareNoCase(names + at, n) < 0;
                             });
  std::string_view first;
  for (; it != listing.entries.end() && CompareNoCase(names + *it, name) == 0; ++it) {
    const std::string_view found = names + *it;
    if (found == name) return found;
    if (first.empty()) first = found;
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
    auto pos = LowerBound(l, name);
    if (pos != l.entries.end() && std::string_view(l.names.c_str() + *pos) == name) return;
    l.entries.insert(pos, static_cast<uint32_t>(l.names.size()));
    l.names.append(name);
    l.names.push_back('\0');
  });
}

void NoteEntryRemoved(const std::string& host_dir, std::string_view name) {
  UpdateSlot(host_dir, [&](DirListing& l) {
    auto pos = LowerBound(l, name);
    if (pos == l.entries.end() || std::string_view(l.names.c_str() + *pos) != name) return;
    l.entries.erase(pos);
    l.dead += name.size() + 1;
    CompactNames(l);
  });
}

void InvalidateDirListing(const std::string& host_dir) { Cache().erase(AbsoluteDir(host_dir)); }

void InvalidateDirCache() { Cache().clear(); }

long DirScanCount() { return g_scan_count; }
