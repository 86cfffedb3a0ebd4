// What the template variables show of a duplicate and of a list's statistics records; the
// template context points at them.
#pragma once

#include <cstdint>
#include <string>

// What the variables show of one file of a duplicate group.
struct DupeItemView {
  std::string name;       // file name
  std::string directory;  // context 9: download directory of the group's first occurrence;
                          // context 10: the duplicate's directory
  int32_t size = 0;
  uint32_t stamp = 0;
};

// The numbers of one statistics record of a list.
struct ListStatsView {
  int32_t files = 0;
  double bytes = 0;
  int32_t areas = 0;
  std::string newest_name;
  uint32_t newest_size = 0;
  uint32_t newest_date = 0;
};
