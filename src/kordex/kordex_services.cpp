#include "kordex/kordex_services.h"

#include "config/config_reader_state.h"
#include "foundation/dates.h"
#include "foundation/dos_files.h"
#include "foundation/settings.h"
#include "foundation/short_text.h"
#include "kordex/kordex_state.h"
#include "services/log_file.h"
#include "services/monitor_pipe.h"

const char kKordexLogClasses[] = " +!\xFE@$%&:=*#";

std::string KordexProgramText() {
  return std::string(kKordexProgramWord) + " " + kVersionMajor + kVersionMinor + kBuildSuffix;
}

void InitKordexServicesUnit(Settings& cfg) {
  InitServicesUnit(cfg);
  cfg.log_classes = kKordexLogClasses;
  cfg.log_file_name.clear();
  LogState().tag = " KRDX ";
  // Kordex has no debug mode that writes every class.
  LogState().debug_writes_all = false;
}

int OpenKordexLogFile(const Settings& cfg, bool blank_line_first) {
  int result = OpenLogFile(cfg);
  if (result < 0) return result;
  if (blank_line_first) WriteFileLine(LogState().file, "");
  return 0;
}

void CloseKordexLogFile(int code) {
  CloseLogFile(code);
  CloseMonitorPipe();
}

void WriteKordexLogLine(char log_class, std::string_view text) {
  SendLogToMonitor(log_class, text);
  LogFileRec& log = LogState();
  if (log.settings == nullptr) return;
  const Settings& cfg = *log.settings;
  if (cfg.log_file_name.empty() || !log.file.IsOpen()) return;
  if (cfg.log_classes.find(log_class) == std::string::npos) return;
  // The text itself is cut at 255 characters; the prefix comes on top. A failing write is
  // ignored: the run goes on.
  std::string line = FormatLogPrefix(log_class) + MaskLogControlBytes(CutText(text)) + "\r\n";
  WriteFileBlock(log.file, line.data(), static_cast<uint16_t>(line.size()));
}

uint16_t KordexPackedTimeToSeconds(uint16_t time_word) { return PackedTimeToSeconds(time_word); }

std::string FormatKordexPackedDate(const Settings& cfg, uint32_t stamp, std::string_view picture) {
  // Tabulon's picture without new-file marks and outside HTML: Kordex never reads MONTHNAME,
  // so the month names are the English defaults.
  return FormatPackedDate(cfg, stamp, picture, false, false);
}
