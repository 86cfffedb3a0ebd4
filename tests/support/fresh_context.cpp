#include "support/fresh_context.h"

#include <new>
#include <string_view>

#include "config/config_levels.h"
#include "config/config_reader_state.h"
#include "console/console_windows.h"
#include "console/run_display.h"
#include "console/status_windows.h"
#include "filebase/area_output_common.h"
#include "filebase/list_archive.h"
#include "filebase/run_end.h"
#include "foundation/dates.h"
#include "foundation/desc_store.h"
#include "foundation/file_base_state.h"
#include "foundation/line_reader.h"
#include "foundation/process_reset.h"
#include "foundation/program_hooks.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "interchange/ktx_control.h"
#include "lifecycle/exit_step_services.h"
#include "lifecycle/process_end.h"
#include "platform/commit_queue.h"
#include "platform/dir_cache.h"
#include "platform/screen.h"
#include "services/log_file.h"
#include "services/semaphores.h"

namespace {

// The service tables as the process started with them; a test may replace any entry.
struct StartTables {
  ProgramHooks hooks = Hooks();
  ExitServices exit_calls = ExitCalls();
  RunDisplay* display = &Display();
};

const StartTables& Start() {
  static const StartTables tables;
  return tables;
}

void RestoreStartTables() {
  const StartTables& start = Start();
  Hooks() = start.hooks;
  ExitCalls() = start.exit_calls;
  SetDisplay(start.display);
  SetPackedNowHook(nullptr);
}

}  // namespace

Settings& TestSettings() {
  static Settings settings;
  return settings;
}

std::vector<std::string>& CapturedLog() {
  static std::vector<std::string> lines;
  return lines;
}

void FreshContext() {
  // Windows a test opened without the console unit started stay open across its end: a later
  // test that needs no window would find one.
  CloseAllWindows();
  ResetConsoleUnit();
  ResetExitStep();
  Screen() = ScreenModel{};
  InvalidateDirCache();  // a new test's folder may have an old one's name
  StatusSlots() = {};
  std::set_new_handler(nullptr);
  RestoreStartTables();
  CapturedLog().clear();
  Hooks().write_log_line = [](char log_class, std::string_view text) {
    CapturedLog().push_back(std::string(1, log_class) + " " + std::string(text));
  };
  // Records a run fills: the commits a test left pending and what the configuration built
  // first (their disposers may still point into them), then the rest.
  CompleteAllCommits();
  ResetConfigurationDisposal();
  TestSettings() = Settings{};
  Run() = RunState{};
  LogState() = LogFileRec{};
  DescStoreFile() = DosFile{};
  OutputWriteFailed() = false;
}

std::vector<std::string> CapturedLogUnspaced() {
  std::vector<std::string> lines;
  for (const std::string& logged : CapturedLog()) lines.push_back(logged.substr(0, 1) + logged.substr(2));
  return lines;
}

std::string CapturedLogText() {
  std::string text;
  for (const std::string& line : CapturedLogUnspaced()) text += line + "\n";
  return text;
}

bool LogHasLine(const std::string& line) {
  for (const std::string& logged : CapturedLog())
    if (logged == line) return true;
  return false;
}

bool LogHasPrefix(const std::string& prefix) {
  for (const std::string& logged : CapturedLog())
    if (logged.rfind(prefix, 0) == 0) return true;
  return false;
}

bool LogHasPart(const std::string& part) {
  for (const std::string& logged : CapturedLog())
    if (logged.find(part) != std::string::npos) return true;
  return false;
}
