#include "kordex/kordex_run.h"

#include <chrono>

#include "config/config_reader_state.h"
#include "console/console_windows.h"
#include "console/keyboard.h"
#include "console/message_box.h"
#include "foundation/dates.h"
#include "foundation/dos_files.h"
#include "foundation/error_text.h"
#include "foundation/program_directory.h"
#include "foundation/program_hooks.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/short_text.h"
#include "foundation/text_search.h"
#include "kordex/index_builder.h"
#include "kordex/kordex_config.h"
#include "kordex/kordex_services.h"
#include "kordex/kordex_state.h"
#include "lifecycle/exit_step.h"
#include "lifecycle/exit_step_services.h"
#include "lifecycle/program_start.h"
#include "services/monitor_pipe.h"
#include "services/semaphores.h"
#ifdef TABULON_DOS_FLAVOUR
#include "dosplatform/multitasker.h"
#endif

namespace {

const char kHelpText[] =
    " Commandline parameter:\r\n"
    "  ~-C~\x7F" "d:\\path\\config.ext\x7F" "   alternate configfile to use\r\n"
    "  ~-D~                     enable dupecheck\r\n"
    "  ~-B~                     ignore Tabulon busy semaphore\r\n"
    "  ~-?~                     this help";

// Kordex's screen: the banner in rows 1-5, the output window below it, the progress and the
// statistics windows side by side at the bottom.
constexpr ProgramScreen kKordexScreen{
    .layout = {{1, 1, 80, 5}, {1, 6, 80, 17}, {1, 23, 40, 3}, {41, 23, 40, 3}},
    .main_frame = kFrameSingle, .title = "KORDEX - Tabulon Announce Index Compiler",
    .left_label = "", .left_title = "    ", .right_label = "\xEDProcessed\xED", .right_title = ""};

// The index build owns its lists: they go as the run unwinds to the exit step.
[[noreturn]] void OnKordexHeapExhausted() { EndOnExhaustedHeap(nullptr); }

void OpenKordexWindows(const Settings& cfg, KordexState& k) {
  const StartWindows w = OpenProgramWindows(kKordexScreen, cfg);
  k.banner_window = w.banner;
  k.output_window = w.main;
  k.progress_window = w.left_status;
  k.statistics_window = w.right_status;
}

// Kordex's options, each by the letter after its '-' or '/'; any other argument shows the help.
// An option fills the settings or the run state it is given.
struct KordexOption {
  char letter;
  void (*handler)(Settings& cfg, KordexState& k, const std::string& raw, const std::string& arg);
};

const KordexOption kKordexOptions[] = {
    {'C', [](Settings& cfg, KordexState&, const std::string& raw, const std::string& arg) {
       std::string path = arg.substr(2);
       if (path.empty()) {
         Run().error_context_text = CutText(" for -C switch\r\n\x03" + raw);
         HaltRun(ExitCode::kMissingParameter);
       }
       cfg.config_file_path = CutText(path);
     }},
    {'B', [](Settings&, KordexState& k, const std::string&, const std::string&) {
       k.ignore_busy_and_semaphores = true;
     }},
    {'D', [](Settings&, KordexState& k, const std::string&, const std::string&) {
       k.dupe_check_requested = true;
     }},
};

void ReadKordexOption(Settings& cfg, KordexState& k, const std::string& raw) {
  std::string arg = UpperCaseStr(raw);
  std::string key = arg.substr(0, 2);
  char letter = key.size() == 2 && (key[0] == '/' || key[0] == '-') ? key[1] : '\0';
  for (const KordexOption& option : kKordexOptions)
    if (letter == option.letter) {
      option.handler(cfg, k, raw, arg);
      return;
    }
  ExitCalls().write_headless(EndingText::kHelp, kHelpText);
  ShowMessageBox(3, "Help", kHelpText, &OkButtons, 0);
  HaltRun(ExitCode::kHelpShown);
}

void ClaimKordexBusyFile(const Settings& cfg, const KordexState& k) {
  Run().busy_file_not_ours = true;
  if (!k.ignore_busy_and_semaphores) ClaimRunBusyFile(cfg.program_place, cfg.start_unix_time);
}

// The run, with the settings of the program's main routine.
void RunKordexSteps(Settings& cfg) {
#ifdef TABULON_DOS_FLAVOUR
  InitMultitaskerUnit();  // Kordex's DOS builds leave the handle limit as it is
#endif
  InitConsoleUnit();
  // The settings of the run: filled by the start-up, the command line and the configuration,
  // then only read.
  InitKordexServicesUnit(cfg);
  KordexState kordex;

  PrepareKordexRun(cfg, kordex);
  ReadKordexConfig(cfg, kordex, kordex.idle);
  BuildAnnounceIndex(cfg, kordex);
  WriteStdOut("\x7F Successful completed.");
  WriteLnStdOut();
  DisplayPause(kordex.final_pause_ms);
}

}  // namespace

std::string KordexOptionLetters() {
  std::string letters;
  for (const KordexOption& option : kKordexOptions) letters += option.letter;
  return letters;
}

void InstallKordexHooks() {
  InstallProgramHooks({KordexPackedTimeToSeconds, GetKordexErrorText, HandleKordexExit});
  Hooks().write_log_line = WriteKordexLogLine;
  ExitCalls().close_log_file = CloseKordexLogFile;
}

std::string DetectOperatingSystem(Settings& cfg) {
  std::string os_name = DetectSystem(cfg);
  DefineSystemVariables(cfg, os_name);
  return os_name;
}

void GetKordexErrorText(int code, std::string& text) {
  const uint16_t c = static_cast<uint16_t>(code);
  const std::string& context = Run().error_context_text;
  switch (c) {
    case CodeOf(ExitCode::kDone): return;
    case CodeOf(ExitCode::kCannotRename): text = CutText("Can't rename file " + context); return;
    case CodeOf(ExitCode::kCannotCreate): text = CutText("Can't create file " + context); return;
    case CodeOf(ExitCode::kAnotherRunActive):
      text = "Another copy of Tabulon/Kordex is running";
      return;
    case CodeOf(ExitCode::kMissingParameter): text = CutText("Missing parameter" + context); return;
    // Tabulon's own codes that Kordex never raises.
    case CodeOf(ExitCode::kOutOfMemory):
    case CodeOf(ExitCode::kIllegalParameter):
    case CodeOf(ExitCode::kControlFileTooLarge):
    case CodeOf(ExitCode::kTooManyIndexLists):
    case CodeOf(ExitCode::kFileRead):
      text = "Unknown error";
      return;
    default: GetErrorText(code, text); return;
  }
}

int HandleKordexExit(const RunHalt& halt) {
  // The shared exit step, through Kordex's hooks and services: its error texts, its log with
  // the end line, its semaphores, the busy file only when this run made it.
  return HandleProgramExit(halt);
}

void PrepareKordexRun(Settings& cfg, KordexState& k) {
  BeginRun(kKordexProgramWord, cfg);
  InstallHeapHook(OnKordexHeapExhausted);
  k.run_start = std::chrono::steady_clock::now();
  k.begin_text = cfg.begin_line;

  OpenKordexWindows(cfg, k);
  cfg.program_place = SetProgramDirectories();
  cfg.config_file_path = CutText(cfg.program_place.dir + "TABULON.CFG");
  for (int n = CountRawArguments(); n >= 1; --n) ReadKordexOption(cfg, k, GetRawArgument(n));
  std::string dir, name, ext;
  SplitFileName(cfg.config_file_path, dir, name, ext);
  cfg.announce_index_path = CutText(dir + "TBNANNO.IDX");
  ClaimKordexBusyFile(cfg, k);
}

int RunKordex(int argc, const char* const* argv) {
  // The program's settings live here, around the run and the exit step that follows it.
  Settings cfg;
  const SettingsInExitStep reach(cfg, false);
  return RunProgram(argc, argv, InstallKordexHooks, [&cfg] { RunKordexSteps(cfg); });
}
