// The records of one area's list: its entries (file lines with their continuation lines, and
// runs of comment lines) and the files of its download directory.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/compact_str.h"
#include "foundation/record_pool.h"

// One entry of an area's list. Its text lives in the area's description store (storeOffset,
// length); the record holds only names, numbers and flags. An area may hold hundreds of
// thousands of these: the string fields are CompactStr (16 bytes, an 8.3 name inside, a longer
// text such as the directory shared by every record that holds it).
struct FileEntryRec final {
  CompactStr list_name;  // the name as the list line gives it, upper case (may hold a path or
                         // wildcards); for a comment run its attach name
  CompactStr directory;  // the file's directory with a trailing '\'; empty for a comment run
  CompactStr file_name;  // upper-case name without path, the sort key; a comment's attach name
  CompactStr dupe_key;   // key of the duplicate check; empty while the size is 0 and for comments
  int32_t size = 0;      // bytes; 0 = not on disk (offline)
  uint32_t stamp = 0;    // packed DOS date and time; 0 when none is known
  uint32_t store_offset = 0;  // offset of the entry's text in the description store
  uint32_t length = 0;        // length of that text (the lists show at most 8191 bytes of it)
  bool is_comment = false;
  // A line of the list that is no entry and no comment (its first word is no file name): kept
  // as a comment-like record, in file order, with its raw bytes as its text, so that the
  // rewrite writes it back where it stood, unchanged. Output lists leave it out.
  bool verbatim = false;
  bool orphan_added = false;  // added by the reader for a file no entry named
  bool owns_line = false;     // owns its list line (a wildcard line: only its first file)
  bool dupe_found = false;    // set by the duplicate check
  bool selected = false;      // set while a list is written
  bool announce_candidate = false;

  // Records made with new lie side by side in the pool of their type (no type derives from
  // it, so every one has its size).
  static void* operator new(std::size_t size) { return (void)size, PoolFor<FileEntryRec>().Take(); }
  static void operator delete(void* place) noexcept { PoolFor<FileEntryRec>().Give(place); }
};

// One file of the area's directory list (or a file that a list line names elsewhere).
struct DirEntryRec final {
  CompactStr directory;  // its directory, with a trailing '\'
  CompactStr name;       // upper-case name without path
  int32_t size = 0;
  uint32_t stamp = 0;
  bool auto_add = false; // AUTOADDFILES selects it and no entry has named it yet
  bool claimed = false;  // a list entry has taken it
  bool in_download = false;  // it lies in the area's download directory

  static void* operator new(std::size_t size) { return (void)size, PoolFor<DirEntryRec>().Take(); }
  static void operator delete(void* place) noexcept { PoolFor<DirEntryRec>().Give(place); }
};
