#include "tabulon/tabulon_main.h"

#include <exception>

#include "config/area_file.h"
#include "config/config_reader.h"
#include "filebase/area_list_reader.h"
#include "filebase/area_list_services.h"
#include "filebase/area_selections.h"
#include "filebase/dupe_check.h"
#include "filebase/empty_area_rule.h"
#include "filebase/file_base_steps.h"
#include "filebase/process_file_base.h"
#include "foundation/console_windows.h"
#include "foundation/dates.h"
#include "foundation/error_text.h"
#include "foundation/exit_services.h"
#include "foundation/exit_step.h"
#include "foundation/file_services.h"
#include "foundation/files.h"
#include "foundation/monitor_pipe.h"
#include "foundation/program_hooks.h"
#include "foundation/run_halt.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "interchange/packet_writer.h"
#include "interchange/run_program.h"
#include "tabulon/startup.h"
#include "template/template_expansion.h"
#include "template/template_variables.h"

namespace {

std::new_handler saved_new_handler = nullptr;

// The address text of a run-time error raised by an allocation before the hook is in place.
constexpr char kRuntimeErrorAddress[] = "0000:0000";
constexpr int kGeneralProtectionFault = 216;

// The date reset's command: the archive fills the first %A as one argument.
int RunArchiveCommand(const std::string& command, const std::string& title,
                      const std::string& archive) {
  std::string text = command;
  TemplateValues values;
  values.fill_archive = !archive.empty();
  values.archive = archive;
  return RunExternalProgram(text, 0, title, values);
}

std::string DateCommandOf(const std::string& path, uint32_t& stamp) {
  const ArchiverRec* archiver = DetectArchiver(path, stamp);
  return archiver != nullptr ? archiver->date_command : std::string();
}

}  // namespace

void InstallTabulonHooks() {
  ProgramHooks& hooks = Hooks();
  hooks.dispose_lists_once = DisposeConfiguration;
  hooks.error_text = GetErrorText;
  hooks.exit_step = HandleProgramExit;
  // The log writer, the log's closing and the semaphores are wired by the start-up.
  hooks.packed_time_to_seconds = PackedTimeToSeconds;
  ExitCalls().close_monitor_pipe = CloseMonitorPipe;
  UseConsoleInExitStep();
  InstallAreaListSteps();
  AreaListCalls().run_external_program = RunArchiveCommand;
  AreaListCalls().archiver_resdate_command = DateCommandOf;
  Steps().empty_area_rule = ApplyEmptyAreaRule;
  Steps().is_no_process_area = IsNoProcessArea;
  InstallDupeCheckSteps();
  InstallTemplateVariables();
}

void OnHeapExhausted() {
  // The earlier handler goes back first: an allocation that fails while the hook itself runs
  // (the free-memory figure is drawn with texts) must not enter the hook again, and neither
  // must one during the exit step. Such a failure does not stop the hook's own ending.
  std::set_new_handler(saved_new_handler);
  try {
    RunCalls().show_free_memory();
  } catch (const std::bad_alloc&) {
  }
  DisposeProgramLists();
  Run().current_line_no = 0;
  throw HeapExhausted();
}

int TabulonMain(int argc, const char* const* argv) {
  InstallTabulonHooks();
  SetRawCommandLine(argc, argv);
  try {
    InitConsoleUnit();
    InitServicesUnit();
    InitTemplateUnit();

    StartUp();
    ReadConfigFiles();
    saved_new_handler = std::set_new_handler(OnHeapExhausted);
    ReadAreaFile();
    ProcessFileBase();
    HaltRun(0);
  } catch (const RunHalt& halt) {
    return EndProcess(halt);
  } catch (const HeapExhausted&) {
    return EndProcess(RunHalt{203, false, {}});
  } catch (const std::bad_alloc&) {
    std::set_new_handler(saved_new_handler);
    return EndProcess(RunHalt{203, true, kRuntimeErrorAddress});
  } catch (const std::exception&) {
    // A fault that no unit handles still ends through the exit step (log, busy file), as a
    // general protection fault would.
    return EndProcess(RunHalt{kGeneralProtectionFault, true, kRuntimeErrorAddress});
  }
}
