#include "platform/dir_cache.h"

#include "platform/dir_read_ahead.h"
#include "platform/dos_errors.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace {

struct CacheSlot {
  std::shared_ptr<DirListing> listing;
  uint64_t scan = 0;  // which scan the listing came from
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{};
  timespec ctime{};
  // The scan began so soon after a change by another process that a second change in the same
  // clock tick could be missing from it: the listing is scanned again at its next use.
  bool racy = false;
  // The times above are those our own last change gave the directory.
  bool own_times = false;
  // A directory search used the listing.
  bool searched = false;
  // What killed runs left here, once picked (LeftoverNames).
  std::optional<std::vector<std::string>> leftovers;
};

// File times come from a coarse clock; a change this close to a scan may carry an older time.
constexpr long long kRacyNanos = 30'000'000;

long long Nanos(const timespec& t) { return t.tv_sec * 1'000'000'000LL + t.tv_nsec; }

// A directory is known by its device and inode, not by a path: the same directory reached by
// any path (relative to whatever the current directory is, absolute, through a link) has one
// slot, and no path needs the current directory spelled out.
using DirKey = std::pair<dev_t, ino_t>;

DirKey KeyOf(const struct stat& st) { return {st.st_dev, st.st_ino}; }

std::map<DirKey, CacheSlot>& Cache() {
  static std::map<DirKey, CacheSlot> cache;
  return cache;
}

long g_scan_count = 0;
uint64_t g_last_scan = 0;

char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// The listing order: the upper-cased name, then the name's bytes.
bool Less(std::string_view a, std::string_view b) {
  const int c = CompareNoCase(a, b);
  return c != 0 ? c < 0 : a < b;
}

// The position in the listing where the name stands or goes.
std::vector<uint32_t>::iterator LowerBound(DirListing& l, std::string_view name) {
  return std::lower_bound(l.entries.begin(), l.entries.end(), name,
                          [&l](uint32_t at, std::string_view n) { return Less(l.NameFrom(at), n); });
}

// Appends a name after its length; its offset.
uint32_t AppendName(std::string& names, std::string_view name) {
  const auto at = static_cast<uint32_t>(names.size());
  names.push_back(static_cast<char>(name.size() & 0xFF));
  names.push_back(static_cast<char>((name.size() >> 8) & 0xFF));
  names.append(name);
  return at;
}

// Gives a scanned listing's block the capacity of its contents and a little room: the names the
// program itself adds later (its temporary and new files) fit without a new block. Growing a
// block of 200,000 names would hold the old and the new one, twice its size, at once.
template <typename Block>
void FitWithRoom(Block& block) {
  Block fitted;
  fitted.reserve(block.size() + block.size() / 64 + 64);
  fitted.assign(block.begin(), block.end());
  block.swap(fitted);
}

// Adds a name to the listing (once).
void AddName(DirListing& l, std::string_view name) {
  auto pos = LowerBound(l, name);
  if (pos != l.entries.end() && l.NameFrom(*pos) == name) return;
  const uint32_t at = AppendName(l.names, name);
  l.entries.insert(pos, at);
}

// Drops the bytes of removed names once they are most of the block.
void CompactNames(DirListing& l) {
  if (l.dead * 2 < l.names.size()) return;
  std::string names;
  names.reserve(l.names.size() - l.dead);
  for (uint32_t& at : l.entries) at = AppendName(names, l.NameFrom(at));
  l.names = std::move(names);
  l.dead = 0;
}

// Takes a name out of the listing.
void RemoveName(DirListing& l, std::string_view name) {
  auto pos = LowerBound(l, name);
  if (pos == l.entries.end() || l.NameFrom(*pos) != name) return;
  l.entries.erase(pos);
  l.dead += name.size() + 2;
  CompactNames(l);
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The path the system calls take for a host directory ("" is the current directory).
const char* PathOf(const std::string& host_dir) { return host_dir.empty() ? "." : host_dir.c_str(); }

// Whether the slot still describes the directory as `st` shows it.
bool Matches(const CacheSlot& slot, const struct stat& st) {
  return slot.dev == st.st_dev && slot.ino == st.st_ino && SameTime(slot.mtime, st.st_mtim) &&
         SameTime(slot.ctime, st.st_ctim);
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

// The ext2/ext3/ext4 file systems, which share one magic number.
constexpr decltype(statfs::f_type) kExtMagic = 0xEF53;

// The position these file systems give the end of a directory. A read that reaches the end
// leaves it in the last name's next-entry offset; no name stands at it (their name hashes leave
// out the one value that would map to it, and offsets in a plain directory stay below its size).
constexpr uint64_t kExtEndOfDirectory = 0x7FFFFFFFFFFFFFFF;

// Whether the file system of the open directory `fd` (on device `dev`) marks the end of a
// directory as above; asked of the system once per device, from any thread.
bool EndIsMarked(int fd, dev_t dev) {
  static std::mutex mutex;
  static std::map<dev_t, bool> marked;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = marked.find(dev);
  if (it != marked.end()) return it->second;
  struct statfs fs {};
  if (fstatfs(fd, &fs) != 0) return false;  // not remembered: asked again next time
  return marked.emplace(dev, fs.f_type == kExtMagic).first->second;
}

// Hands each name of the open directory `fd` (whose status is `st`) to `take`, read in blocks
// until the directory says it has no more. A read that returns fewer names than fit proves
// nothing (a pending signal or a network file system stops a read early), so the reads go on
// until one returns nothing, unless the file system marks the end in the last name's offset
// (see EndIsMarked), which saves each directory its second read. A block has room for the whole
// directory where its size tells (a directory's size grows with its names), so that a large
// directory is read in as few calls as a small one. False with errno set when a read fails.
template <typename Take>
bool ReadNames(int fd, const struct stat& st, Take take) {
  constexpr std::size_t kSmallest = std::size_t{32} << 10;
  constexpr std::size_t kLargest = std::size_t{4} << 20;
  const auto dir_size = static_cast<std::size_t>(std::max<off_t>(st.st_size, 0));
  const std::size_t size = std::clamp(dir_size * 2 + kSmallest, kSmallest, kLargest);
  const auto block = std::make_unique_for_overwrite<char[]>(size);  // filled by each read
  const bool end_marked = EndIsMarked(fd, st.st_dev);
  while (true) {
    const ssize_t got = getdents64(fd, block.get(), size);
    if (got < 0) return false;
    if (got == 0) return true;
    uint64_t next = 0;
    for (ssize_t at = 0; at < got;) {
      const auto* e = reinterpret_cast<const dirent64*>(block.get() + at);
      take(std::string_view(e->d_name));
      next = static_cast<uint64_t>(e->d_off);
      at += e->d_reclen;
    }
    if (end_marked && next == kExtEndOfDirectory) return true;
  }
}

}  // namespace

std::shared_ptr<DirListing> ReadDirListing(int fd, const std::string& host_dir,
                                           const struct stat& st) {
  const DirKey key = KeyOf(st);
  // The root is the directory that is its own parent.
  struct stat parent {};
  const bool root = fstatat(fd, "..", &parent, 0) == 0 && KeyOf(parent) == key;
  auto listing = std::make_shared<DirListing>();
  listing->dir = host_dir;
  listing->root = root;
  const bool read = ReadNames(fd, st, [&listing](std::string_view name) {
    if (name == "." || name == "..") return;
    listing->entries.push_back(AppendName(listing->names, name));
  });
  if (!read) return nullptr;
  FitWithRoom(listing->names);
  FitWithRoom(listing->entries);
  const DirListing& l = *listing;
  std::sort(listing->entries.begin(), listing->entries.end(),
            [&l](uint32_t a, uint32_t b) { return Less(l.NameFrom(a), l.NameFrom(b)); });
  return listing;
}

namespace {

// Puts a listing read from the directory whose status is `st` (the read began at
// `scan_start`) into the directory's slot.
void Install(std::shared_ptr<DirListing> listing, const struct stat& st,
             const timespec& scan_start) {
  auto [it, fresh] = Cache().try_emplace(KeyOf(st));
  CacheSlot& slot = it->second;
  // When the directory's last change is one of our own, a second change in its tick would be
  // one the listing misses anyway (see the header); only a change by another process this
  // close to the scan makes the listing racy.
  const bool own_change = !fresh && slot.own_times && Matches(slot, st);
  const long long changed = std::max(Nanos(st.st_mtim), Nanos(st.st_ctim));
  slot.racy = !own_change && Nanos(scan_start) - changed <= kRacyNanos;
  slot.listing = std::move(listing);
  slot.scan = ++g_last_scan;
  slot.own_times = false;
  slot.leftovers.reset();
  Remember(slot, st);
}

// Reads the open directory `fd` (whose status is `st`, `host_dir` its path) into its slot;
// takes the descriptor.
std::shared_ptr<DirListing> Scan(int fd, const std::string& host_dir, const struct stat& st,
                                 const timespec& scan_start) {
  std::shared_ptr<DirListing> listing = ReadDirListing(fd, host_dir, st);
  const int read_error = errno;
  close(fd);
  if (!listing) {
    Cache().erase(KeyOf(st));
    errno = read_error;  // the failed read's, not the close's
    return nullptr;
  }
  ++g_scan_count;
  Install(listing, st, scan_start);
  return listing;
}

// The slot of a directory with a listing that is current; nullptr with errno set when the
// directory cannot be read. `seen`: the directory's status just looked at (see GetDirListing).
CacheSlot* CurrentSlot(const std::string& host_dir, const struct stat* seen = nullptr) {
  struct stat st {};
  if (seen != nullptr) {
    st = *seen;
  } else if (stat(PathOf(host_dir), &st) != 0) {
    return nullptr;
  }
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return nullptr;
  }
  auto it = Cache().find(KeyOf(st));
  if (it != Cache().end() && Matches(it->second, st) && !it->second.racy) return &it->second;
  timespec read_start{};
  if (std::shared_ptr<const DirListing> ahead = ListingReadAhead(st, read_start)) {
    // Read ahead from the directory as it still is: taken as a scan begun then, unless another
    // process changed it so close to that read that it counts as racy.
    Install(std::const_pointer_cast<DirListing>(ahead), st, read_start);
    CacheSlot& slot = Cache().find(KeyOf(st))->second;
    if (!slot.racy) {
      ++g_scan_count;
      return &slot;
    }
  }
  // A scan reads the directory it opened and takes that directory's status, so the listing
  // and the times it is checked by belong together.
  timespec scan_start{};
  clock_gettime(CLOCK_REALTIME, &scan_start);
  const int fd = open(PathOf(host_dir), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  if (fstat(fd, &st) != 0) {
    const int saved = errno;
    close(fd);
    errno = saved;
    return nullptr;
  }
  if (!Scan(fd, host_dir, st, scan_start)) return nullptr;
  return &Cache().find(KeyOf(st))->second;
}

// After a change of our own: a cached listing of the directory is changed by `apply` and takes
// on the directory's new times when it was current before the change; otherwise, or when the
// directory is gone or replaced, it is dropped.
template <typename Apply>
void UpdateSlot(const DirChange& change, Apply apply) {
  if (!change.known) return;
  const DirKey key{static_cast<dev_t>(change.device), static_cast<ino_t>(change.inode)};
  auto it = Cache().find(key);
  if (it == Cache().end()) return;
  struct stat st {};
  if (change.scan == 0 || it->second.scan != change.scan || stat(PathOf(change.dir), &st) != 0 ||
      !S_ISDIR(st.st_mode) || st.st_dev != it->second.dev || st.st_ino != it->second.ino) {
    Cache().erase(it);
    return;
  }
  apply(Writable(it->second));
  Remember(it->second, st);
  it->second.own_times = true;
}

}  // namespace

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperChar(c);
  return out;
}

int CompareNoCase(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(UpperChar(a[i]));
    const auto y = static_cast<unsigned char>(UpperChar(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::shared_ptr<const DirListing> GetDirListing(const std::string& host_dir,
                                                const struct stat* seen) {
  CacheSlot* slot = CurrentSlot(host_dir, seen);
  return slot ? slot->listing : nullptr;
}

std::shared_ptr<const DirListing> GetSearchListing(const std::string& host_dir, int& dos_error,
                                                   const struct stat* seen) {
  CacheSlot* slot = CurrentSlot(host_dir, seen);
  if (!slot) {
    dos_error = DosErrorFromErrno(errno == ENOENT ? ENOTDIR : errno);
    return nullptr;
  }
  slot->searched = true;
  return slot->listing;
}

std::string_view FindEntryNoCase(const DirListing& listing, std::string_view name) {
  auto it = std::lower_bound(listing.entries.begin(), listing.entries.end(), name,
                             [&listing](uint32_t at, std::string_view n) {
                               return CompareNoCase(listing.NameFrom(at), n) < 0;
                             });
  std::string_view first;
  for (; it != listing.entries.end() && CompareNoCase(listing.NameFrom(*it), name) == 0; ++it) {
    const std::string_view found = listing.NameFrom(*it);
    if (found == name) return found;
    if (first.empty()) first = found;
  }
  return first;
}

DirChange BeginDirChange(const std::string& host_dir) {
  DirChange change;
  change.dir = host_dir;
  struct stat st {};
  if (stat(PathOf(host_dir), &st) != 0) {
    NoteAnyChange();  // which directory the change is made in is not known
    return change;
  }
  change.known = true;
  change.seen = st;
  change.device = st.st_dev;
  change.inode = st.st_ino;
  NoteDirectoryChanged(st.st_dev, st.st_ino);
  auto it = Cache().find(KeyOf(st));
  if (it == Cache().end()) return change;
  if (Matches(it->second, st)) {
    change.scan = it->second.scan;
  } else {
    Cache().erase(it);  // changed by another process since we last looked
  }
  return change;
}

void NoteEntryAdded(const DirChange& change, std::string_view name) {
  NoteEntriesChanged(change, {}, name);
}

void NoteEntryRemoved(const DirChange& change, std::string_view name) {
  NoteEntriesChanged(change, name, {});
}

void NoteEntriesChanged(const DirChange& change, std::string_view removed, std::string_view added) {
  UpdateSlot(change, [&](DirListing& l) {
    if (!removed.empty()) RemoveName(l, removed);
    if (!added.empty()) AddName(l, added);
  });
}

DirRename BeginDirRename(const std::string& from_dir, const std::string& to_dir) {
  DirRename change;
  change.from = BeginDirChange(from_dir);
  change.to = to_dir == from_dir ? change.from : BeginDirChange(to_dir);
  return change;
}

void NoteEntryRenamed(const DirRename& change, std::string_view from_name, std::string_view to_name) {
  const DirChange& from = change.from;
  const DirChange& to = change.to;
  if (from.known && to.known && from.device == to.device && from.inode == to.inode &&
      from.scan == to.scan) {
    NoteEntriesChanged(from, from_name, to_name);
    return;
  }
  NoteEntryRemoved(from, from_name);
  NoteEntryAdded(to, to_name);
}

DirChange BeginDirGroup(const std::string& host_dir) {
  DirChange group = BeginDirChange(host_dir);
  EndDirGroup(group);
  group.scan = 0;
  return group;
}

void EndDirGroup(const DirChange& group) {
  if (group.known) Cache().erase({static_cast<dev_t>(group.device), static_cast<ino_t>(group.inode)});
}

std::vector<std::string>* LeftoverNames(
    const std::string& host_dir,
    const std::function<std::vector<std::string>(const DirListing&)>& pick) {
  struct stat st {};
  if (stat(PathOf(host_dir), &st) != 0) return nullptr;
  auto it = Cache().find(KeyOf(st));
  CacheSlot* slot = it != Cache().end() && it->second.leftovers ? &it->second : CurrentSlot(host_dir, &st);
  if (!slot) return nullptr;
  if (!slot->leftovers) slot->leftovers = pick(*slot->listing);
  return &*slot->leftovers;
}

std::vector<std::string>* LeftoverNamesAt(
    DirChange& change, const std::function<std::vector<std::string>(const DirListing&)>& pick) {
  if (!change.known) return nullptr;
  CacheSlot* slot = CurrentSlot(change.dir, &change.seen);
  if (!slot) return nullptr;
  // The slot now holds a listing that is current at the look (or at the scan just made, whose
  // own look is the later one): the change goes on from it.
  change.scan = slot->scan;
  if (!slot->leftovers) slot->leftovers = pick(*slot->listing);
  return &*slot->leftovers;
}

std::vector<std::string>* PickedLeftoverNames(const DirChange& change) {
  if (!change.known || change.scan == 0) return nullptr;
  auto it = Cache().find({static_cast<dev_t>(change.device), static_cast<ino_t>(change.inode)});
  if (it == Cache().end() || it->second.scan != change.scan || !it->second.leftovers) return nullptr;
  return &*it->second.leftovers;
}

void DropSearchedDirListings() {
  for (auto it = Cache().begin(); it != Cache().end();) {
    if (it->second.searched) {
      it = Cache().erase(it);
    } else {
      ++it;
    }
  }
}

void InvalidateDirCache() { Cache().clear(); }

long DirScanCount() { return g_scan_count; }
