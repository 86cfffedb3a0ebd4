// Cached, sorted listings of host directories.
//
// A listing holds the entry names of one directory ("." and ".." left out), sorted by the
// upper-cased name and then by the name's bytes, so case variants stand together with the
// first in byte order in front. A listing is scanned once and kept for the whole run: it is
// reused while the directory's identity and change times stay what the cache last saw. The
// program's own creates, renames and deletes update it in place: before one, BeginDirChange
// checks the listing against the directory (a change by another process made before ours
// drops it), and after it NoteEntryAdded / NoteEntryRemoved change the listing and take on
// the directory's new times, so the program's own changes never cost a scan.
//
// A change by another process moves the directory's times and so is seen at the listing's
// next use, which scans it again. File times come from a coarse clock: a scan that began
// within a clock tick of a change by another process could miss a second change in the same
// tick, so such a listing is scanned once more at its next use. What stays unseen is another
// process's change in the very tick of one of our own changes to the same directory, on a
// kernel whose directory times are that coarse.
//
// Listings used by directory searches (the download directories of an area) can be dropped
// after the area (DropSearchedDirListings), so memory follows the largest area; the others
// (output folders, the current directory) stay for the run. Listings are shared: a search
// keeps the listing it started with even when the cache moves on.
//
// A directory is known to the cache by its device and inode, whatever path names it: a path
// relative to the current directory needs no look-up of the current directory, and stays right
// when the program changes directory.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The names lie one after the other in one block, each after its length (two bytes, low
// byte first), so a directory of 200,000 files costs its names and 6 bytes a name, and a
// name is had without measuring it.
struct DirListing {
  std::string dir;                // the host path it was scanned by (relative or absolute)
  bool root = false;              // the directory is the root (its own parent)
  std::string names;              // the names as on the disk, each after its length
  std::vector<uint32_t> entries;  // offsets of the names' lengths, sorted by (upper-cased name, name)
  std::size_t dead = 0;           // bytes of removed names still in `names`

  std::size_t Size() const { return entries.size(); }
  std::string_view NameAt(std::size_t i) const { return NameFrom(entries[i]); }
  std::string_view NameFrom(uint32_t at) const {
    const auto* p = reinterpret_cast<const unsigned char*>(names.data()) + at;
    return {names.data() + at + 2, static_cast<std::size_t>(p[0] | (p[1] << 8))};
  }
};

// Reads the names of the open directory `fd`, whose status is `st` and path `host_dir`, into a
// listing of its own (any thread: nothing is cached). nullptr with errno set when a read fails.
std::shared_ptr<DirListing> ReadDirListing(int fd, const std::string& host_dir,
                                           const struct stat& st);

// The listing of a host directory; nullptr with errno set when it cannot be read. `seen`, when
// given, is the directory's status as the caller looked at it a moment ago in the same step,
// with no change of the program's own made there since: it is taken in place of a new look.
// (A change by another process is seen at the next step that looks at the directory anew.)
std::shared_ptr<const DirListing> GetDirListing(const std::string& host_dir,
                                                const struct stat* seen = nullptr);
// The same for a directory search, with the DOS error code in `dos_error` when it cannot be
// read (a directory that is missing or not a directory: "path not found"). The listing is one
// that DropSearchedDirListings drops.
std::shared_ptr<const DirListing> GetSearchListing(const std::string& host_dir, int& dos_error,
                                                   const struct stat* seen = nullptr);

// The entry whose name equals `name` without regard to case: the exact spelling when present,
// else the first in byte order; empty when there is none.
std::string_view FindEntryNoCase(const DirListing& listing, std::string_view name);

// A change the program is about to make in one directory: its cached listing checked against
// the directory just before the change.
struct DirChange {
  std::string dir;          // the directory's host path
  bool known = false;       // the directory was there: its identity follows
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t scan = 0;        // the scan the listing came from; 0 when it is not known current
  struct stat seen {};      // the directory's status at that look (when `known`)
};
DirChange BeginDirChange(const std::string& host_dir);
// After the change succeeded: the listing changed in step with it. A listing that was not
// current before the change is dropped instead.
void NoteEntryAdded(const DirChange& change, std::string_view name);
void NoteEntryRemoved(const DirChange& change, std::string_view name);
// The same for a change that removed one name and added another in one directory (an empty
// name stands for none): the directory is looked at once for both.
void NoteEntriesChanged(const DirChange& change, std::string_view removed, std::string_view added);

// A rename the program is about to make: the directories of both names, each looked at once
// (once for both when the two paths are the same text).
struct DirRename {
  DirChange from;
  DirChange to;
};
DirRename BeginDirRename(const std::string& from_dir, const std::string& to_dir);
// After the rename succeeded; a rename within one directory changes its listing in one step.
void NoteEntryRenamed(const DirRename& change, std::string_view from_name, std::string_view to_name);

// A group of renames the program is about to make in one directory (files put in place
// together at a step's end): the directory is looked at once for the whole group, and its
// cached listing is dropped before the first rename and again after the last (EndDirGroup)
// rather than changed at each; the next use of the directory reads it anew. Renames of the
// group are made without BeginDirRename / NoteEntryRenamed.
DirChange BeginDirGroup(const std::string& host_dir);
void EndDirGroup(const DirChange& group);

// The names a killed run left in a directory, picked from its listing by `pick` the first time
// they are asked for while the listing stays cached (once per directory in a run, again only
// after a change by another process); the caller takes out of the kept list what it deletes.
// nullptr when the directory cannot be read.
std::vector<std::string>* LeftoverNames(
    const std::string& host_dir, const std::function<std::vector<std::string>(const DirListing&)>& pick);
// The same for the directory of a change about to be made: the look BeginDirChange made serves
// (no second look), and `change` stays the one to make the change with (its listing may be
// scanned here). nullptr when the directory is not known or cannot be read.
std::vector<std::string>* LeftoverNamesAt(
    DirChange& change, const std::function<std::vector<std::string>(const DirListing&)>& pick);
// The names a killed run left in the directory of a change about to be made, when they were
// picked already and its listing is still the one they were picked from (no look at the
// directory beyond the one BeginDirChange made); nullptr otherwise.
std::vector<std::string>* PickedLeftoverNames(const DirChange& change);

// Drops the listings that directory searches used (after an area).
void DropSearchedDirListings();
// Drops every cached listing.
void InvalidateDirCache();

// The number of directory scans made so far (for tests of the cache).
long DirScanCount();

// ASCII upper case of a name.
std::string UpperAscii(std::string_view text);
// The names compared by their ASCII upper case, as unsigned bytes: <0, 0 or >0.
int CompareNoCase(std::string_view a, std::string_view b);
