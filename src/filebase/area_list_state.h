// The lists and the reading state of the area being processed: its entries in file order and
// in name order, its directory list, and what the reader found.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/file_entry.h"
#include "platform/host_replace.h"

struct TemplateRec;

// The claim index of the directory list: the nodes of one directory and name in directory
// order, found by a hash of the two. Open addressing over node numbers, so the index costs a few
// bytes per file: a slot holds the newest node of its directory and name (number + 1, 0 for a
// free slot), and each node links to the next one of the same directory and name, the newest
// back to the oldest. Claimed nodes at the front are unlinked as the claims pass them.
struct DirClaimIndex {
  std::vector<uint32_t> slots;
  std::size_t used = 0;
  std::vector<uint32_t> next;    // per node: the next node of its directory and name
  std::vector<uint32_t> dir_of;  // per node: the number of its directory
  std::unordered_map<std::string, uint32_t> dir_numbers;  // by directory identity
  // The directory text numbered last and its number: a scan numbers one directory's files.
  std::string last_dir;
  uint32_t last_number = 0;
};

// A wildcard name being resolved, one matching file per call.
struct WildcardWalk {
  std::string pattern;
  std::size_t resume = 0;             // ALL: next directory node to look at
  std::vector<DirEntryRec*> matches;  // NEW: the matching nodes in directory order
  std::vector<DirEntryRec*> newest;   // NEW: those not in the future, newest first
  std::size_t first = 0, top = 0;     // NEW: read positions in the two vectors
  bool started = false;
};

struct AreaListState {
  // Entries in file order (they own the records) and in name order.
  std::vector<std::unique_ptr<FileEntryRec>> entries;
  std::vector<FileEntryRec*> name_order;

  // The directory list in directory order, and its claim index by directory and name.
  std::vector<std::unique_ptr<DirEntryRec>> dir_entries;
  DirClaimIndex dir_index;
  uint32_t dir_count = 0;  // files the scan put into the list
  WildcardWalk wildcard;

  // Per-area values the reader sets for the writers.
  const TemplateRec* area_template = nullptr;  // the BBSHEADER template of the area
  uint16_t desc_column = 31;                   // its FILEDESC column
  std::string date_picture;                    // its FILEDATE picture (DATELIST lines)
  uint32_t min_indent = 65535;                 // smallest continuation indent found
  bool sort_between_comments = false;          // SORTBETWEENCOMMENT selects the area
  std::string list_file_name;                  // name and extension of the list file
  std::string list_base_name;                  // its name without extension
  // The list file as it was before it was read: the rewrite replaces only that version (a
  // line the BBS adds meanwhile is never lost).
  HostFileVersion list_version;
};

// The smallest continuation indent the reader found in `list`, or -1 when it found none (what
// the entry writer takes as bbs_min_indent).
inline int BbsMinIndent(const AreaListState& list) {
  return list.min_indent == 65535 ? -1 : static_cast<int>(list.min_indent);
}

// Frees both entry lists and the directory list of `list`, the texts of the description store
// and the cached directory listings (the end of an area).
void DisposeRunLists(AreaListState& list);
