#include "tabulon/startup.h"

#include "config/config_reader_state.h"
#include "console/console_windows.h"
#include "console/status_windows.h"
#include "foundation/dates.h"
#include "foundation/defines.h"
#include "foundation/dos_files.h"
#include "foundation/program_directory.h"
#include "foundation/program_hooks.h"
#include "foundation/run_halt.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/short_text.h"
#include "foundation/text_search.h"
#include "lifecycle/exit_step.h"
#include "lifecycle/exit_step_services.h"
#include "lifecycle/program_start.h"
#include "platform/system_facts.h"
#include "services/log_file.h"
#include "services/semaphores.h"

namespace {

// Tabulon's screen: the banner in rows 1-5, the main window below it, the two status windows
// side by side at the bottom. The main window has no frame: its 80 columns hold an area's row
// (" Processing " and the 72 characters of the area line, 79 in all) with the area's count
// right-aligned at the end of the same row.
constexpr ProgramScreen kTabulonScreen{
    .layout = {{1, 1, 80, 5}, {1, 6, 80, 16}, {1, 22, 40, 4}, {41, 22, 40, 4}},
    .main_frame = kFramePlain, .title = "TABULON - Enhanced Filebase / HTML-Processor",
    .left_label = "    ", .left_title = "", .right_label = "", .right_title = "\xEDProcessed\xED"};

// The run reaches its windows through the display the start puts in use; it keeps no number.
void OpenStartWindows(const Settings& cfg) { OpenProgramWindows(kTabulonScreen, cfg); }

std::string ImportMask(const std::string& arg) {
  std::size_t eq = arg.find('=');
  if (eq == std::string::npos) return "*";
  std::string rest = arg.substr(eq + 1);
  return CutText(rest.substr(0, rest.find(' ')), 50);
}

// The options, each by the letter after its '-' or '/', with the whole argument in upper
// case; false when the argument is illegal after all (-C without a name).
struct Option {
  char letter;
  bool (*handler)(Settings& cfg, const std::string& arg);
};

bool ImportOption(Settings& cfg, const std::string& arg, bool without_description_only) {
  cfg.import_mode = true;
  if (without_description_only) cfg.import_no_desc_only = true;
  cfg.import_area_mask = ImportMask(arg);
  return true;
}

const Option kOptions[] = {
    {'S', [](Settings& cfg, const std::string&) { return cfg.special_mode = true; }},
    {'D', [](Settings& cfg, const std::string&) { return cfg.dupe_check_requested = true; }},
    {'I', [](Settings& cfg, const std::string& arg) { return ImportOption(cfg, arg, false); }},
    {'R', [](Settings& cfg, const std::string& arg) { return ImportOption(cfg, arg, true); }},
    {'M', [](Settings& cfg, const std::string&) { return cfg.add_missing_desc_mode = true; }},
    {'E', [](Settings& cfg, const std::string&) { return cfg.edit_imported_desc_mode = true; }},
    {'C', [](Settings& cfg, const std::string& arg) {
       std::string name = arg.substr(2);
       name = name.substr(0, name.find(' '));
       if (name.empty()) return false;
       cfg.config_file_path = CutText(name);
       return true;
     }},
    {'?', [](Settings&, const std::string&) -> bool { ShowHelpAndExit(""); }},
    {'T', [](Settings& cfg, const std::string&) { return cfg.debug_mode = true; }},
    {'W', [](Settings& cfg, const std::string&) { return cfg.wait_if_error = true; }},
    {'G', [](Settings& cfg, const std::string&) {
       cfg.ktx_processing = false;
       return true;
     }},
};

void ReadOption(Settings& cfg, const std::string& raw) {
  std::string arg = UpperCaseStr(raw);
  if (arg == "?") ShowHelpAndExit("");
  std::string key = arg.substr(0, 2);
  char letter = key.size() == 2 && (key[0] == '/' || key[0] == '-') ? key[1] : '\0';
  for (const Option& option : kOptions)
    if (letter == option.letter && option.handler(cfg, arg)) return;
  ShowHelpAndExit(CutText("Illegal parameter " + arg));
}

void NameConfigFile(Settings& cfg) {
  if (cfg.config_file_path.empty())
    cfg.config_file_path = CutText(UpperCaseStr(cfg.program_place.dir + "TABULON.CFG"));
  std::string dir, name, ext;
  SplitFileName(cfg.config_file_path, dir, name, ext);
  cfg.announce_index_path = CutText(dir + cfg.announce_index_path);
}

}  // namespace

std::string TabulonOptionLetters() {
  std::string letters;
  for (const Option& option : kOptions) letters += option.letter;
  return letters;
}

void ReadCommandLine(Settings& cfg) {
  for (int n = CountRawArguments(); n >= 1; --n) ReadOption(cfg, GetRawArgument(n));
}

void StartUp(Settings& cfg) {
  const std::string os_name = DetectSystem(cfg);
  // The file-handle limit: at least 255 where the hard limit allows it.
  RaiseOpenFileLimit(255);

  cfg.special_mode = cfg.add_missing_desc_mode = cfg.edit_imported_desc_mode = false;
  cfg.import_mode = cfg.import_no_desc_only = false;
  cfg.import_area_mask.clear();

  // The exit step, with the services of the log that it calls (the program's main routine gave
  // it those of the settings).
  Hooks().write_log_line = WriteLogLine;
  ExitCalls().close_log_file = CloseLogFile;
  BeginRun(kProgramWord, cfg);
  OpenStartWindows(cfg);
  ReadCommandLine(cfg);

  DateTimeRec build{kBuildYear, kBuildMonth, kBuildDay, 0, 0, 0};
  if (DateTimeToUnixTime(build) > cfg.start_unix_time) HaltRun(ExitCode::kIllegalSystemDate);
  cfg.program_place = SetProgramDirectories();
  ClaimRunBusyFile(cfg.program_place, cfg.start_unix_time);
  NameConfigFile(cfg);

  for (const char* name : {"FILEPREV", "FILENEXT", "IDXBASE", "IDXPREV", "IDXDEPTH", "IDXNEXT"})
    SetDefine(cfg.define_list, name, "");
  DefineSystemVariables(cfg, os_name);
  cfg.no_description_text = "<No Description available>";
  cfg.offline_text = "<Not on Disk>";
}
