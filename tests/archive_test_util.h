// Archives made at run time with the real archivers, and the one kind Debian cannot pack: a
// level-0 LZH archive with stored ("-lh0-") members, written here byte by byte.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "test_util.h"

// CRC-16 (polynomial A001h, reflected, start 0) over the data, as LZH members carry it.
inline uint16_t LzhCrc16(const std::string& data) {
  uint16_t crc = 0;
  for (unsigned char byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
  }
  return crc;
}

// A level-0 archive: per member a header (size, checksum, "-lh0-", sizes, DOS stamp,
// attribute, level 0, name, CRC-16) followed by the stored bytes; a 0 byte ends the archive.
inline std::string MakeLzh0(const std::vector<std::pair<std::string, std::string>>& members,
                            uint32_t dos_stamp = 0x26A16000) {
  auto le = [](std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  std::string archive;
  for (const auto& [name, data] : members) {
    std::string body = "-lh0-";
    le(body, static_cast<uint32_t>(data.size()), 4);
    le(body, static_cast<uint32_t>(data.size()), 4);
    le(body, dos_stamp, 4);
    body += '\x20';  // attribute
    body += '\x00';  // header level 0
    body += static_cast<char>(name.size());
    body += name;
    le(body, LzhCrc16(data), 2);
    unsigned sum = 0;
    for (unsigned char c : body) sum += c;
    archive += static_cast<char>(body.size());
    archive += static_cast<char>(sum & 0xFF);
    archive += body;
    archive += data;
  }
  archive += '\0';
  return archive;
}

// Runs a shell command line made by the test itself (fixed names only); true on exit code 0.
inline bool RunTool(const std::string& command_line) {
  return std::system((command_line + " >/dev/null 2>&1").c_str()) == 0;
}
