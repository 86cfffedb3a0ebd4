// The files of one area's download directory while its list is read: each list line claims
// the file it names, so a second line for the same file is a duplicate.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/compact_str.h"

// DirFileRec: one file of the directory.
struct DirFileRec {
  CompactStr name;      // upper case, at most 8.3
  uint32_t time = 0;    // seconds since 1970, local time
  bool unmatched = true;  // until a list line claims the file
};

struct DownloadDirList {
  // Newest search result first, as each file found is put at the head of the list.
  std::vector<DirFileRec> files;
  // Positions in `files` sorted by name, and by position among equal names.
  std::vector<uint32_t> by_name;

  bool Empty() const { return files.empty(); }
  // The first unmatched file of exactly this name, or nullptr.
  DirFileRec* FindUnmatched(std::string_view name);
};

// Searches directory + "*.*" for plain files (read-only and archive, plus `creation_flag`)
// and puts every file with a DOS name at the head of the list.
void ScanDownloadDirectory(const std::string& directory, uint16_t creation_flag,
                           DownloadDirList& list);
// Frees the list (FreeDirectoryList).
void FreeDirectoryList(DownloadDirList& list);
