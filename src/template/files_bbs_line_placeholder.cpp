// PLACEHOLDER until the FILES.BBS line parser lands: reads the date fields of a compiled date
// picture (the configuration's MOVEOLDFILE dates need it). The unit that owns the line format
// replaces this file with the real parser.
#include "template/files_bbs_line.h"

#include <string>

uint16_t ParseDateByMask(std::string_view picture, std::string_view text) {
  uint16_t date = 0;
  for (char code : {'\x01', '\x02', '\x03'}) {
    std::size_t at = picture.find(code);
    if (at == std::string_view::npos) return 0;
    std::size_t width = picture.substr(at, 3) == std::string(3, code) ? 4 : 2;
    if (at + width > text.size()) return 0;
    int value = 0;
    for (std::size_t i = at; i < at + width; ++i) {
      if (text[i] < '0' || text[i] > '9') return 0;
      value = value * 10 + (text[i] - '0');
    }
    if (code == '\x01') date |= static_cast<uint16_t>(value & 31);
    if (code == '\x02') date |= static_cast<uint16_t>((value & 15) << 5);
    if (code == '\x03') {
      int year = width == 4 ? value - 1980 : value - 80;
      if (year < 0) year += 100;
      date |= static_cast<uint16_t>((year & 127) << 9);
    }
  }
  return date;
}
