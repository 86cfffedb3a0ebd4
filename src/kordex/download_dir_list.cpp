#include "kordex/download_dir_list.h"

#include "filebase/area_directory.h"

#include "foundation/announce_index_rec.h"
#include "foundation/files.h"
#include "platform/dir_cache.h"

DirFileRec* DownloadDirList::FindUnmatched(const std::string& name) {
  auto it = by_name.find(name);
  if (it == by_name.end()) return nullptr;
  for (std::size_t at : it->second)
    if (files[at].unmatched) return &files[at];
  return nullptr;
}

void ScanDownloadDirectory(const std::string& directory, uint16_t creation_flag,
                           DownloadDirList& list) {
  FileSearchRec search;
  std::vector<DirFileRec> found;
  for (int result = StartFileSearch(search, directory + "*.*",
                                    kAttrReadOnly | kAttrArchive | creation_flag);
       result == 0; result = ContinueFileSearch(search)) {
    std::string name = UpperAscii(search.name);
    if (name.empty() || IsLongFileName(name)) continue;
    found.push_back({std::move(name), IndexTimeOfStamp(search.stamp), true});
  }
  EndFileSearch(search);
  // The head of the list is the file found last.
  list.files.reserve(list.files.size() + found.size());
  for (auto it = found.rbegin(); it != found.rend(); ++it) list.files.push_back(std::move(*it));
  list.by_name.clear();
  for (std::size_t i = 0; i < list.files.size(); ++i) list.by_name[list.files[i].name].push_back(i);
}

void FreeDirectoryList(DownloadDirList& list) {
  std::vector<DirFileRec>().swap(list.files);
  std::unordered_map<std::string, std::vector<std::size_t>>().swap(list.by_name);
}
