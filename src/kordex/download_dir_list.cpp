/*
 * Lists the plain files of one download directory and finds them by exact name. The scan fills
 * `files` and then `by_name`, a sorted list of positions, so a lookup is a binary search. Clearing
 * a file's `unmatched` flag hides it from later lookups without disturbing either order.
 */
#include "kordex/download_dir_list.h"

#include <algorithm>

#include "filebase/area_directory.h"

#include "foundation/announce_index_rec.h"
#include "foundation/dos_files.h"
#include "platform/dir_cache.h"

DirFileRec* DownloadDirList::FindUnmatched(std::string_view name) {
  auto it = std::lower_bound(by_name.begin(), by_name.end(), name,
                             [this](uint32_t at, std::string_view n) { return files[at].name < n; });
  // Equal names stand side by side, so the walk passes those already claimed and stops at the
  // first other name.
  for (; it != by_name.end() && files[*it].name == name; ++it)
    if (files[*it].unmatched) return &files[*it];
  return nullptr;
}

void ScanDownloadDirectory(const std::string& directory, uint16_t creation_flag,
                           DownloadDirList& list) {
  FileSearchRec search;
  const std::size_t before = list.files.size();
  for (int result = StartFileSearch(search, directory + "*.*",
                                    kAttrReadOnly | kAttrArchive | creation_flag);
       result == 0; result = ContinueFileSearch(search)) {
    std::string name = UpperAscii(search.name);
    if (name.empty() || IsLongFileName(name)) continue;
    list.files.push_back({CompactStr(name), IndexTimeOfStamp(search.stamp), true});
  }
  EndFileSearch(search);
  // The head of the list is the file found last.
  std::reverse(list.files.begin() + static_cast<std::ptrdiff_t>(before), list.files.end());
  list.files.shrink_to_fit();
  // Positions are taken after the reversal, since moving the files would make them point at the
  // wrong entries. The table is rebuilt for the whole list.
  list.by_name.resize(list.files.size());
  for (std::size_t i = 0; i < list.by_name.size(); ++i) list.by_name[i] = static_cast<uint32_t>(i);
  std::stable_sort(list.by_name.begin(), list.by_name.end(), [&list](uint32_t a, uint32_t b) {
    return list.files[a].name < list.files[b].name;
  });
}

void FreeDirectoryList(DownloadDirList& list) {
  std::vector<DirFileRec>().swap(list.files);
  std::vector<uint32_t>().swap(list.by_name);
}
