/*
 * Builds the four head lines from the current date and writes them in order, giving up at the
 * first line that does not go out whole.
 */
#include "filebase/html_head.h"

#include <array>
#include <string>

#include "config/config_reader_state.h"
#include "console/run_display.h"
#include "foundation/dates.h"
#include "platform/dos_errors.h"

namespace {

constexpr std::array<const char*, 12> kEnglishMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

int WriteHtmlHead(DosFile& file) {
  const uint32_t now = GetPackedNow();
  // The upper 16 bits hold the date: 0x5A21 there gives day 1, month 1 and year 1980 + 45 = 2025.
  const unsigned day = (now >> 16) & 31, month = (now >> 21) & 15, year = 1980 + (now >> 25);
  // Four bits can also hold 0 or 13 to 15, which would index outside the table.
  const char* month_name = month >= 1 && month <= 12 ? kEnglishMonths[month - 1] : "Jan";
  const std::string lines[] = {
      "<html>",
      "<!--",
      "  Produced by " + std::string(kProgramWord) + " v" + kVersionMajor + kVersionMinor +
          " at " + std::to_string(day) + "-" + month_name + "-" +
          std::to_string(year),
      "//-->",
  };
  for (const std::string& line : lines) {
    const int rc = WriteFileLine(file, line);
    if (rc < 0) return rc;
    // The count includes CR LF, so "<html>" must give 8.
    if (static_cast<std::size_t>(rc) != line.size() + 2) return -kDosDiskFull;
  }
  return 0;
}
