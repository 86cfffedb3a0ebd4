// A finished list with its pages and a reader of the packets written from it, for the packet
// writer's tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "config/list_defs.h"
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

inline uint16_t WordAt(const std::string& bytes, std::size_t offset) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) |
                               static_cast<uint8_t>(bytes[offset + 1]) << 8);
}

// One packed message of a packet, split into its fields.
struct PackedMessage {
  uint16_t orig_node = 0, dest_node = 0, orig_net = 0, dest_net = 0, attribute = 0;
  std::string date, to, from, subject, text;
};

// The messages of a packet; `ok` is false when the bytes do not follow the packet layout
// (58-byte header, messages of type 2, two NUL bytes at the end and nothing behind them).
struct ParsedPacket {
  bool ok = false;
  std::string header;
  std::vector<PackedMessage> messages;
};

inline ParsedPacket ParsePacket(const std::string& bytes) {
  ParsedPacket p;
  if (bytes.size() < 60) return p;
  p.header = bytes.substr(0, 58);
  std::size_t pos = 58;
  auto field = [&](std::string& out) {
    std::size_t end = bytes.find('\0', pos);
    if (end == std::string::npos) return false;
    out = bytes.substr(pos, end - pos);
    pos = end + 1;
    return true;
  };
  while (pos + 2 <= bytes.size()) {
    uint16_t type = WordAt(bytes, pos);
    if (type == 0) {
      p.ok = pos + 2 == bytes.size();
      return p;
    }
    if (type != 2 || pos + 14 > bytes.size()) return p;
    PackedMessage m;
    m.orig_node = WordAt(bytes, pos + 2);
    m.dest_node = WordAt(bytes, pos + 4);
    m.orig_net = WordAt(bytes, pos + 6);
    m.dest_net = WordAt(bytes, pos + 8);
    m.attribute = WordAt(bytes, pos + 10);
    pos += 14;
    if (!field(m.date) || !field(m.to) || !field(m.from) || !field(m.subject) || !field(m.text)) {
      return p;
    }
    p.messages.push_back(m);
  }
  return p;
}

// The names of the entries of a directory, sorted.
inline std::vector<std::string> EntriesOf(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}
