// Cached, sorted listings of host directories.
//
// A listing holds the entry names of one directory ("." and ".." left out), sorted by the
// upper-cased name and then by the name's bytes, so case variants stand together with the
// first in byte order in front. A cached listing is reused while the directory's identity and
// change times stay the same (and the scan was not made within a clock tick of the last
// change); the program's own creates, renames and deletes update it in place (through
// NoteEntryAdded / NoteEntryRemoved), so a large directory costs one scan. A change by another
// process that falls between a scan and one of our own changes is only seen after
// InvalidateDirListing / InvalidateDirCache (callers may drop the cache per area).
// Listings are shared: a search keeps the listing it started with even when the cache moves on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The names lie one after the other in one block, each ended by a NUL, so a directory of
// 200,000 files costs its names and 4 bytes a name, not a string object or two per name.
struct DirListing {
  std::string dir;                // absolute host path of the directory
  std::string names;              // the names as on the disk, each ended by a NUL
  std::vector<uint32_t> entries;  // offsets into `names`, sorted by (upper-cased name, name)
  std::size_t dead = 0;           // bytes of removed names still in `names`

  std::size_t Size() const { return entries.size(); }
  std::string_view NameAt(std::size_t i) const { return names.c_str() + entries[i]; }
};

// The listing of a host directory; nullptr with errno set when it cannot be read.
std::shared_ptr<const DirListing> GetDirListing(const std::string& host_dir);
// The same, with the DOS error code in `dos_error` when it cannot be read (a directory that is
// missing or not a directory: "path not found").
std::shared_ptr<const DirListing> GetDirListingOrError(const std::string& host_dir,
                                                       int& dos_error);

// The entry whose name equals `name` without regard to case: the exact spelling when present,
// else the first in byte order; empty when there is none.
std::string_view FindEntryNoCase(const DirListing& listing, std::string_view name);

// Keeps a cached listing in step with a change the program made itself.
void NoteEntryAdded(const std::string& host_dir, std::string_view name);
void NoteEntryRemoved(const std::string& host_dir, std::string_view name);

// Drops one cached listing, or all of them.
void InvalidateDirListing(const std::string& host_dir);
void InvalidateDirCache();

// The number of directory scans made so far (for tests of the cache).
long DirScanCount();

// ASCII upper case of a name.
std::string UpperAscii(std::string_view text);
