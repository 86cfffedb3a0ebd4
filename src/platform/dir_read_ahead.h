// A directory read ahead on a thread of its own: its listing and the status of each of its
// entries, read while the program does other work, for the directory search the program will
// make there next (the next area's download directory while the current area is written).
//
// What is read ahead is used only while nothing the program did since the request could have
// changed it. The program's own changes are noted from the request on: an entry made, removed
// or renamed in a directory (dir_cache.h, BeginDirChange) notes the directory; a write to an
// open file, a new stamp or a new mode notes the file; a child process notes everything (it may
// change anything). A directory whose own change was noted, or one holding a noted file, is
// read again by the search as if nothing had been read ahead. A change by another process
// moves the directory's times, which the listing is checked by as any cached listing is; a
// size or stamp another process changed in place is seen as a search made at the request would
// have seen it.
//
// At most two reads are kept (the directory searched next and the one after it): a third request
// drops the oldest, and a request for a directory asked for before drops the earlier read.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/dir_cache.h"
#include "platform/dir_search.h"
#include "platform/host_open_files.h"

// Starts reading the host directory ahead (the current directory for ""); nothing when it
// cannot be opened.
void ReadDirectoryAhead(const std::string& host_dir);

// For the directory cache: the listing read ahead of the directory whose status is `st`, when
// it is there, no change of the program's own touched it, and the directory's times are still
// those it was read with (waits for the read when it is still going on); nullptr otherwise.
// `scan_start` is when its read began.
std::shared_ptr<const DirListing> ListingReadAhead(const struct stat& st, timespec& scan_start);

// For a directory search over `listing`: the facts of each of its names (in its order), when it
// is the listing read ahead and nothing noted since touched it; nullptr otherwise. The read-ahead
// is used up either way.
std::shared_ptr<const std::vector<HostEntryFacts>> EntryFactsReadAhead(const DirListing& listing);

// The program's own changes, noted while a directory is read ahead.
void NoteDirectoryChanged(uint64_t device, uint64_t inode);
void NoteFileChanged(uint64_t device, uint64_t inode);
void NoteOpenFileChanged(int fd);
// The same for a file whose identity `noted` keeps: looked up only when it was not taken from
// this descriptor yet.
void NoteOpenFileChanged(int fd, NotedFile& noted);
void NoteAnyChange();

// Ends the reading thread (for tests; a program leaves it to the end of the process).
void StopReadingAhead();
