#include "tabulon/startup.h"

#include "config/config_state.h"
#include "filebase/file_base_steps.h"
#include "foundation/busy_file.h"
#include "foundation/config_level_display.h"
#include "foundation/console_windows.h"
#include "foundation/dates.h"
#include "foundation/defines.h"
#include "foundation/exit_services.h"
#include "foundation/exit_step.h"
#include "foundation/files.h"
#include "foundation/log_file.h"
#include "foundation/program_directory.h"
#include "foundation/program_hooks.h"
#include "foundation/run_halt.h"
#include "foundation/run_state.h"
#include "foundation/semaphores.h"
#include "foundation/settings.h"
#include "foundation/short_text.h"
#include "foundation/status_windows.h"
#include "foundation/text_search.h"
#include "interchange/packet_writer.h"
#include "platform/dos_path.h"
#include "platform/system_facts.h"

namespace {

// Window layout: the banner in rows 1-5, the main window below it, the two status windows
// side by side at the bottom.
constexpr WindowRect kBannerWindowDef{1, 1, 80, 5};
constexpr WindowRect kMainWindowDef{1, 6, 80, 16};
constexpr WindowRect kLeftStatusWindowDef{1, 22, 40, 4};
constexpr WindowRect kRightStatusWindowDef{41, 22, 40, 4};

std::string BuildDateText() {
  std::string day = std::to_string(kBuildDay);
  if (day.size() < 2) day.insert(0, "0");
  std::string year = std::to_string(kBuildYear % 100);
  if (year.size() < 2) year.insert(0, "0");
  return day + "." + Cfg().month_names[kBuildMonth - 1] + " " + year;
}

void DetectPlatform() {
  Settings& cfg = Cfg();
  cfg.platform_bits = 0;
  KernelVersion kernel = RunningKernelVersion();
  cfg.os_version_word =
      static_cast<uint16_t>(((kernel.major & 0xFF) << 8) | (kernel.minor & 0xFF));
  // The file-handle limit: at least 255 where the hard limit allows it.
  RaiseOpenFileLimit(255);
  // The native build stands where the OS/2 build stands: its configuration lines apply.
  cfg.platform_bits = kPlatformOs2Build | kPlatformOs2;
  Reader().os_name = "LINUX";
}

// The configuration levels show the file being read on the current row of the main window and
// its reading progress in the left status window.
void ShowLevelRow(std::string_view text) {
  if (!CurrentWindow()) return;
  MoveCursorTo(1, -1);
  WriteWindowText(text, false);
  ClearToLineEnd(GetCursorRow());
}
void StartLevelProgress(std::string_view percent, std::string_view title) {
  StartProgressBar(percent, title, 0);
}
void UpdateLevelProgress(uint32_t done, uint32_t total) { UpdateProgressBar(done, total, 0); }

// What the main run shows through the windows of the start-up, and its semaphore rechecks.
void WriteMain(std::string_view text) {
  int previous = CurrentWindowNumber();
  SelectWindow(StartupWindows().main);
  WriteWindowText(text, true);
  if (previous > 0) SelectWindow(previous);
}
int SlotOf(StatusWindow window) { return window == StatusWindow::kLeft ? 0 : 1; }
void StartRunProgress(std::string_view label, std::string_view title, StatusWindow window) {
  StartProgressBar(label, title, SlotOf(window));
}
void UpdateRunProgress(uint32_t done, uint32_t total, StatusWindow window) {
  UpdateProgressBar(done, total, SlotOf(window));
}

void WireRunServices() {
  RunServices& calls = RunCalls();
  calls.write_main = WriteMain;
  calls.start_progress_bar = StartRunProgress;
  calls.update_progress_bar = UpdateRunProgress;
  calls.show_free_memory = ShowFreeMemory;
  calls.recheck_semaphores = RecheckSemaphores;
}

void OpenStartWindows() {
  StartWindows& w = StartupWindows();
  w.banner = OpenWindow(kBannerWindowDef, 2, 7);
  BannerWindowNumber() = w.banner;
  WriteAt(2, 1, "TABULON - Enhanced Filebase / HTML-Processor");
  WriteAt(58, 1, std::string("~v") + kVersionMajor + kVersionMinor + kBuildSuffix + " " +
                     BuildDateText());
  WriteAt(58, 3, "~Memory:");
  WriteAt(73, 3, "KByte");
  ShowFreeMemory();
  w.main = OpenWindow(kMainWindowDef, 2, 2);
  w.left_status = OpenWindow(kLeftStatusWindowDef, 2, 4);
  w.right_status = OpenWindow(kRightStatusWindowDef, 2, 4);
  StatusSlots()[0].window_number = w.left_status;
  StatusSlots()[1].window_number = w.right_status;
  SelectWindow(w.main);
  StartProgressBar("    ", "", 0);
  StartProgressBar("", "\xEDProcessed\xED", 1);
  LevelDisplay().show_row = ShowLevelRow;
  LevelDisplay().start_progress = StartLevelProgress;
  LevelDisplay().update_progress = UpdateLevelProgress;
  WireRunServices();
}

std::string ImportMask(const std::string& arg) {
  std::size_t eq = arg.find('=');
  if (eq == std::string::npos) return "*";
  std::string rest = arg.substr(eq + 1);
  return CutText(rest.substr(0, rest.find(' ')), 50);
}

void ReadOption(const std::string& raw) {
  Settings& cfg = Cfg();
  std::string arg = UpperCaseStr(raw);
  if (arg == "?") ShowHelpAndExit("");
  std::string key = arg.substr(0, 2);
  char letter = key.size() == 2 && (key[0] == '/' || key[0] == '-') ? key[1] : '\0';
  switch (letter) {
    case 'S': cfg.special_mode = true; return;
    case 'D': cfg.dupe_check_requested = true; return;
    case 'I':
      cfg.import_mode = true;
      cfg.import_area_mask = ImportMask(arg);
      return;
    case 'R':
      cfg.import_mode = true;
      cfg.import_no_desc_only = true;
      cfg.import_area_mask = ImportMask(arg);
      return;
    case 'M': cfg.add_missing_desc_mode = true; return;
    case 'E': cfg.edit_imported_desc_mode = true; return;
    case 'C': {
      std::string name = arg.substr(2);
      name = name.substr(0, name.find(' '));
      if (name.empty()) break;
      cfg.config_file_path = CutText(name);
      return;
    }
    case '?': ShowHelpAndExit("");
    case 'T': cfg.debug_mode = true; return;
    case 'W': cfg.wait_if_error = true; return;
    case 'G': cfg.ktx_processing = false; return;
    default: break;
  }
  ShowHelpAndExit(CutText("Illegal parameter " + arg));
}


void ClaimBusy() {
  switch (ClaimBusyFile(Run().home_dir + "TABULON.BSY", Cfg().start_unix_time)) {
    case BusyClaim::kOurs:
      Run().busy_file_not_ours = false;
      return;
    case BusyClaim::kAnotherRun:
      HaltRun(238);
    case BusyClaim::kCannotCreate:
      HaltRun(237);
  }
}

void NameConfigFile() {
  Settings& cfg = Cfg();
  if (cfg.config_file_path.empty())
    cfg.config_file_path = CutText(UpperCaseStr(Run().home_dir + "TABULON.CFG"));
  std::string dir, name, ext;
  SplitFileName(cfg.config_file_path, dir, name, ext);
  cfg.announce_index_path = CutText(dir + cfg.announce_index_path);
}

}  // namespace

StartWindows& StartupWindows() {
  static StartWindows windows;
  return windows;
}

void ReadCommandLine() {
  for (int n = CountRawArguments(); n >= 1; --n) ReadOption(GetRawArgument(n));
}

void StartUp() {
  Settings& cfg = Cfg();
  RunState& run = Run();
  DetectPlatform();

  cfg.idle_seconds = 0;
  cfg.special_mode = cfg.add_missing_desc_mode = cfg.edit_imported_desc_mode = false;
  cfg.import_mode = cfg.import_no_desc_only = false;
  cfg.import_area_mask.clear();
  Reader().createpkt_read = false;
  run.current_line_no = 0;
  run.error_context_text.clear();
  run.busy_file_not_ours = true;

  // The exit step, with the services of the log and the semaphores that it calls.
  Hooks().write_log_line = WriteLogLine;
  ExitCalls().close_log_file = CloseLogFile;
  ExitCalls().delete_own_semaphores = DeleteOwnSemaphores;
  InstallExitStep();
  cfg.run_start_time = PackedTimeToSeconds(static_cast<uint16_t>(GetPackedNow() & 0xFFFF));
  cfg.begin_line = std::string("Begin ") + kProgramWord + " " + kVersionMajor + kVersionMinor +
                   kBuildSuffix + " (" + BuildDateText() + ")";
  OpenStartWindows();
  BuildPidAndTearLine();
  ReadCommandLine();

  DateTimeRec build{kBuildYear, kBuildMonth, kBuildDay, 0, 0, 0};
  if (DateTimeToUnixTime(build) > cfg.start_unix_time) HaltRun(239);
  SetProgramDirectories();
  ClaimBusy();
  NameConfigFile();

  for (const char* name : {"FILEPREV", "FILENEXT", "IDXBASE", "IDXPREV", "IDXDEPTH", "IDXNEXT"})
    SetDefine(name, "");
  SetDefine("OS", Reader().os_name);
  SetDefine("VERSION", std::string(kVersionMajor) + kVersionMinor);
  cfg.no_description_text = "<No Description available>";
  cfg.offline_text = "<Not on Disk>";
  Reader().os_name = "Operatingsystem is ";

  ConfigReaderState& r = Reader();
  r.in_file_list = r.in_archiver = r.in_ok_file = false;
  r.dupe_skip = false;
  r.ok_file_number = 1;
  r.index_list_count = 0;
  r.level_set = 1;
  r.depth = 0;
  r.end_of_file = false;
}
