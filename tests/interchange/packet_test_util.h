// A finished list with its pages, for the packet writer's tests (the reading of packets and
// the tosser are in ftn_packet_reading.h).
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "config/list_defs.h"
#include "interchange/ftn_packet_reading.h"
#include "test_util.h"

inline FtnAddress Ftn(uint16_t zone, uint16_t net, uint16_t node, uint16_t point = 0) {
  return FtnAddress{zone, net, node, point};
}

// A destination of a list: netmail without an area tag, else echomail.
inline PktDestRec Dest(FtnAddress origin, FtnAddress destination, std::string area_tag = "") {
  PktDestRec d;
  d.origin = origin;
  d.destination = destination;
  d.area_tag = std::move(area_tag);
  return d;
}

// A list whose file `name` (in the current directory) holds `text`, cut into pages that end at
// the offsets of `page_ends` (the last one the end of the text), as the list writer records
// them.
inline ListRec FinishedList(const std::string& name, const std::string& text,
                            const std::vector<uint32_t>& page_ends) {
  WriteFileBytes(std::filesystem::current_path() / name, text);
  ListRec list;
  list.file_name = name;
  list.title = "New files";
  uint32_t start = 0;
  for (uint32_t end : page_ends) {
    ListPageRec page;
    page.number = static_cast<uint16_t>(list.pages.size() + 1);
    page.start = start;
    page.length = end - start;
    list.pages.push_back(page);
    if (page.length > list.largest_page) list.largest_page = page.length;
    start = end;
  }
  return list;
}
