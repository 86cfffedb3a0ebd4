#include "kordex/kordex_run.h"

#include <cstdio>
#include <exception>
#include <new>

#include "config/config_state.h"
#include "foundation/busy_file.h"
#include "foundation/config_level_display.h"
#include "foundation/console_windows.h"
#include "foundation/dates.h"
#include "foundation/defines.h"
#include "foundation/error_text.h"
#include "foundation/exit_services.h"
#include "foundation/exit_step.h"
#include "foundation/files.h"
#include "foundation/keyboard.h"
#include "foundation/message_box.h"
#include "foundation/monitor_pipe.h"
#include "foundation/program_directory.h"
#include "foundation/program_hooks.h"
#include "foundation/run_state.h"
#include "foundation/semaphores.h"
#include "foundation/settings.h"
#include "foundation/short_text.h"
#include "foundation/status_windows.h"
#include "foundation/text_search.h"
#include "kordex/index_builder.h"
#include "kordex/kordex_config.h"
#include "kordex/kordex_services.h"
#include "kordex/kordex_state.h"
#include "platform/dos_path.h"
#include "platform/system_facts.h"

namespace {

// Raised by the heap hook: the run ends with 203 through the exit step.
struct KordexHeapExhausted : std::bad_alloc {
  const char* what() const noexcept override { return "heap exhausted"; }
};

constexpr WindowRect kBannerRect{1, 1, 80, 5};
constexpr WindowRect kOutputRect{1, 6, 80, 17};
constexpr WindowRect kProgressRect{1, 23, 40, 3};
constexpr WindowRect kStatisticsRect{41, 23, 40, 3};
constexpr char kRuntimeErrorAddress[] = "0000:0000";
constexpr int kGeneralProtectionFault = 216;

const char kHelpText[] =
    " Commandline parameter:\r\n"
    "  ~-C~\x7F" "d:\\path\\config.ext\x7F" "   alternate configfile to use\r\n"
    "  ~-D~                     enable dupecheck\r\n"
    "  ~-B~                     ignore Tabulon busy semaphore\r\n"
    "  ~-?~                     this help";

std::new_handler g_saved_new_handler = nullptr;

[[noreturn]] void OnKordexHeapExhausted() {
  FreeIndexListsOnce();
  Run().current_line_no = 0;
  std::set_new_handler(g_saved_new_handler);
  throw KordexHeapExhausted();
}

uint32_t BuildStamp() {
  DateTimeRec build{static_cast<uint16_t>(kBuildYear), static_cast<uint16_t>(kBuildMonth),
                    static_cast<uint16_t>(kBuildDay), 0, 0, 0};
  return PackDateTime(build);
}

// " day.Mon yy" of the build date.
std::string BuildDateText() { return FormatKordexPackedDate(BuildStamp(), "\x01\x01.\x02\x02\x02 \x03\x03"); }

void ShowLevelRow(std::string_view text) {
  if (!CurrentWindow()) return;
  MoveCursorTo(1, GetCursorRow());
  WriteWindowText(text, false);
  ClearToLineEnd(GetCursorRow());
}
void StartLevelProgress(std::string_view percent, std::string_view title) {
  StartProgressBar(percent, title, kProgressSlot);
}
void UpdateLevelProgress(uint32_t done, uint32_t total) {
  UpdateProgressBar(done, total, kProgressSlot);
}

void OpenKordexWindows() {
  KordexState& k = Kordex();
  k.banner_window = OpenWindow(kBannerRect, 2, 7);
  BannerWindowNumber() = k.banner_window;
  WriteAt(2, 1, "KORDEX - Tabulon Announce Index Compiler");
  WriteAt(58, 1, std::string("~v") + kVersionMajor + kVersionMinor + kBuildSuffix + " " + BuildDateText());
  WriteAt(58, 3, "~Memory:");
  WriteAt(73, 3, "KByte");
  ShowFreeMemory();
  k.output_window = OpenWindow(kOutputRect, 2, 2);
  k.progress_window = OpenWindow(kProgressRect, 2, 4);
  k.statistics_window = OpenWindow(kStatisticsRect, 2, 4);
  StatusSlots()[kProgressSlot].window_number = k.progress_window;
  StatusSlots()[kStatisticsSlot].window_number = k.statistics_window;
  SelectWindow(k.output_window);
  StartProgressBar("", "    ", kProgressSlot);
  StartProgressBar("\xEDProcessed\xED", "", kStatisticsSlot);
  LevelDisplay().show_row = ShowLevelRow;
  LevelDisplay().start_progress = StartLevelProgress;
  LevelDisplay().update_progress = UpdateLevelProgress;
}

void ReadKordexOption(const std::string& raw) {
  std::string arg = UpperCaseStr(raw);
  std::string key = arg.substr(0, 2);
  if (key == "/C" || key == "-C") {
    std::string path = arg.substr(2);
    if (path.empty()) {
      Run().error_context_text = CutText(" for -C switch\r\n\x03" + raw);
      HaltRun(254);
    }
    Cfg().config_file_path = CutText(path);
  } else if (key == "/B" || key == "-B") {
    Kordex().ignore_busy_and_semaphores = true;
  } else if (key == "/D" || key == "-D") {
    Kordex().dupe_check_requested = true;
  } else {
    ShowMessageBox(3, "Help", kHelpText, &OkButtons, 0);
    HaltRun(255);
  }
}

void ClaimKordexBusyFile() {
  RunState& run = Run();
  run.busy_file_not_ours = true;
  if (Kordex().ignore_busy_and_semaphores) return;
  switch (ClaimBusyFile(run.home_dir + "TABULON.BSY", Cfg().start_unix_time)) {
    case BusyClaim::kOurs:
      run.busy_file_not_ours = false;
      return;
    case BusyClaim::kAnotherRun:
      HaltRun(238);
    case BusyClaim::kCannotCreate:
      HaltRun(237);
  }
}

}  // namespace

void InstallKordexHooks() {
  ProgramHooks& hooks = Hooks();
  hooks.write_log_line = WriteKordexLogLine;
  hooks.packed_time_to_seconds = KordexPackedTimeToSeconds;
  hooks.dispose_lists_once = FreeIndexListsOnce;
  hooks.error_text = GetKordexErrorText;
  hooks.exit_step = HandleKordexExit;
  ExitServices& calls = ExitCalls();
  calls.close_log_file = CloseKordexLogFile;
  calls.delete_own_semaphores = DeleteOwnSemaphores;
  UseConsoleInExitStep();
}

void DetectOperatingSystem() {
  Settings& cfg = Cfg();
  KernelVersion kernel = RunningKernelVersion();
  cfg.os_version_word =
      static_cast<uint16_t>(((kernel.major & 0xFF) << 8) | (kernel.minor & 0xFF));
  // The native build stands where the OS/2 build stands: its configuration lines apply.
  cfg.platform_bits = kPlatformOs2Build | kPlatformOs2;
  ConfigReaderState& r = Reader();
  r.level_set = 1;
  r.depth = 0;
  r.os_name = "LINUX";
  SetDefine("OS", r.os_name);
  SetDefine("VERSION", std::string(kVersionMajor) + kVersionMinor);
}

void GetKordexErrorText(int code, std::string& text) {
  const uint16_t c = static_cast<uint16_t>(code);
  const std::string& context = Run().error_context_text;
  switch (c) {
    case 0: return;
    case 53: text = CutText("Can't rename file " + context); return;
    case 54: text = CutText("Can't create file " + context); return;
    case 238: text = "Another copy of Tabulon/Kordex is running"; return;
    case 254: text = CutText("Missing parameter" + context); return;
    // Tabulon's own codes that Kordex never raises.
    case 148: case 149: case 208: case 235: case 236: text = "Unknown error"; return;
    default: GetErrorText(code, text); return;
  }
}

int HandleKordexExit(const RunHalt& halt) {
  // The shared exit step, through Kordex's hooks and services: its error texts, its log with
  // the end line, its semaphores, the busy file only when this run made it. The lists last.
  const int status = HandleProgramExit(halt);
  FreeIndexListsOnce();
  return status;
}

void PrepareKordexRun() {
  RunState& run = Run();
  Settings& cfg = Cfg();
  KordexState& k = Kordex();
  run.current_line_no = 0;
  run.busy_file_not_ours = true;
  InstallExitStep();
  g_saved_new_handler = std::set_new_handler(OnKordexHeapExhausted);

  cfg.run_start_time = KordexPackedTimeToSeconds(static_cast<uint16_t>(GetPackedNow() & 0xFFFF));
  k.run_start = std::chrono::steady_clock::now();
  k.begin_text = std::string("Begin ") + kKordexProgramWord + " " + kVersionMajor + kVersionMinor +
                 kBuildSuffix + " (" + BuildDateText() + ")";
  cfg.begin_line = k.begin_text;

  OpenKordexWindows();
  SetProgramDirectories();
  cfg.config_file_path = CutText(run.home_dir + "TABULON.CFG");
  for (int n = CountRawArguments(); n >= 1; --n) ReadKordexOption(GetRawArgument(n));
  std::string dir, name, ext;
  SplitFileName(cfg.config_file_path, dir, name, ext);
  cfg.announce_index_path = CutText(dir + "TBNANNO.IDX");
  ClaimKordexBusyFile();
}

int RunKordex(int argc, const char* const* argv) {
  InstallKordexHooks();
  SetRawCommandLine(argc, argv);
  try {
    InitConsoleUnit();
    InitKordexServicesUnit();

    PrepareKordexRun();
    ReadKordexConfig();
    BuildAnnounceIndex();
    WriteStdOut("\x7F Successful completed.");
    WriteLnStdOut();
    DisplayPause(Kordex().final_pause_ms);
    HaltRun(0);
  } catch (const RunHalt& halt) {
    return EndProcess(halt);
  } catch (const KordexHeapExhausted&) {
    return EndProcess(RunHalt{203, false, {}});
  } catch (const std::bad_alloc&) {
    std::set_new_handler(g_saved_new_handler);
    return EndProcess(RunHalt{203, true, kRuntimeErrorAddress});
  } catch (const std::exception&) {
    return EndProcess(RunHalt{kGeneralProtectionFault, true, kRuntimeErrorAddress});
  }
}
