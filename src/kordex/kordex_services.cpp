#include "kordex/kordex_services.h"

#include "config/config_state.h"
#include "foundation/dates.h"
#include "foundation/files.h"
#include "foundation/log_file.h"
#include "foundation/monitor_pipe.h"
#include "foundation/settings.h"
#include "foundation/text_search.h"
#include "kordex/kordex_state.h"
#include "platform/stamps.h"

const char kKordexLogClasses[] = " +!\xFE@$%&:=*#";

namespace {

std::string TwoDigits(int v) {
  std::string out;
  out += static_cast<char>('0' + v / 10 % 10);
  out += static_cast<char>('0' + v % 10);
  return out;
}

}  // namespace

std::string KordexProgramText() {
  return std::string(kKordexProgramWord) + " " + kVersionMajor + kVersionMinor + kBuildSuffix;
}

void InitKordexServicesUnit() {
  InitServicesUnit();
  Settings& cfg = Cfg();
  cfg.log_classes = kKordexLogClasses;
  cfg.log_file_name.clear();
  LogState().tag = " KRDX ";
  LogState().debug_writes_all = false;
}

int OpenKordexLogFile() {
  int result = OpenLogFile();
  if (result < 0) return result;
  if (Kordex().ignore_busy_and_semaphores) WriteFileLine(LogState().file, "");
  return 0;
}

void CloseKordexLogFile(int code) {
  CloseLogFile(code);
  CloseMonitorPipe();
}

void WriteKordexLogLine(char log_class, std::string_view text) { WriteLogLine(log_class, text); }

uint16_t KordexPackedTimeToSeconds(uint16_t time_word) { return PackedTimeToSeconds(time_word); }

std::string FormatKordexPackedDate(uint32_t stamp, std::string_view picture) {
  LocalFields f = UnpackStamp(stamp);
  if (picture.empty()) {
    DateTimeRec dt;
    dt.year = static_cast<uint16_t>(f.year);
    dt.month = static_cast<uint16_t>(f.month);
    dt.day = static_cast<uint16_t>(f.day);
    return std::to_string(DateTimeToUnixTime(dt));
  }
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::string pic = UpperCaseStr(picture);
  std::string out;
  for (std::size_t i = 0; i < pic.size();) {
    char c = pic[i];
    std::size_t run = 1;
    while (i + run < pic.size() && pic[i + run] == c) ++run;
    switch (c) {
      case 1: out += TwoDigits(f.day); break;
      case 2:
        if (run >= 3)
          out += (f.month >= 1 && f.month <= 12) ? kMonths[f.month - 1] : "???";
        else
          out += TwoDigits(f.month);
        break;
      case 3: out += run >= 3 ? std::to_string(f.year) : TwoDigits(f.year % 100); break;
      case 4: out += ' '; break;
      case '_': out.append(run, ' '); break;
      default: out.append(run, c); break;
    }
    i += run;
  }
  return out;
}
