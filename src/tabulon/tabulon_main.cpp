#include "tabulon/tabulon_main.h"

#include <new>

#include "config/area_file.h"
#include "config/config_output.h"
#include "config/config_reader.h"
#include "console/console_windows.h"
#include "console/run_display.h"
#include "filebase/area_list_services.h"
#include "filebase/area_lookups.h"
#include "filebase/diz_import.h"
#include "filebase/dupe_check.h"
#include "filebase/empty_area_rule.h"
#include "filebase/files_bbs_rewrite.h"
#include "filebase/no_process_rule.h"
#include "filebase/ok_file_output.h"
#include "filebase/process_file_base.h"
#include "filebase/run_context.h"
#include "foundation/dates.h"
#include "foundation/desc_store.h"
#include "foundation/dos_files.h"
#include "foundation/error_text.h"
#include "foundation/idle_time.h"
#include "foundation/program_hooks.h"
#include "foundation/run_halt.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/commit_queue.h"
#include "platform/system_facts.h"
#include "interchange/ktx_control.h"
#include "interchange/run_program.h"
#include "lifecycle/exit_step.h"
#include "lifecycle/exit_step_services.h"
#include "services/file_operations.h"
#include "services/monitor_pipe.h"
#include "tabulon/run_end_wiring.h"
#include "tabulon/startup.h"
#include "template/template_expansion.h"
#include "template/template_variables.h"
#ifdef TABULON_DOS_FLAVOUR
#include "dosplatform/multitasker.h"
#endif

namespace {

// What the heap hook frees. An allocation that fails while the free-memory figure is drawn does
// not stop the hook's own ending.
void ReleaseTabulonMemory() {
  try {
    Display().ShowFreeMemory();
  } catch (const std::bad_alloc&) {
  }
  DisposeProgramLists();
}

// The date reset's command: the archive fills the first %A as one argument. It runs within the
// bounds of an extraction, with room for a copy of the archive (an archiver may reset the date
// by writing the archive anew); one that is cut short is logged and the run goes on.
int RunArchiveCommand(const Settings& settings, const std::string& command,
                      const std::string& title, const std::string& archive, IdleTime& idle) {
  std::string text = command;
  TemplateValues values;
  values.fill_archive = !archive.empty();
  values.archive = archive;
  ChildBounds bounds = kExtractBounds;
  DosFile file;
  if (!archive.empty() && OpenExistingFile(file, archive, kModeRead) >= 0) {
    bounds.file_bytes += GetOpenFileSize(file);
    CloseFileChecked(file);
  }
  const ProgramEnd end = RunBoundedProgram(settings, idle, text, 0, title, values, bounds);
  if (!end.cut_short.empty())
    LogLine('*', "Reset archive date failed: the archiver " + end.cut_short);
  return end.code;
}

std::string DateCommandOf(const Settings& settings, const std::string& path, uint32_t& stamp) {
  const ArchiverRec* archiver = DetectArchiver(settings.archiver_list, path, stamp);
  return archiver != nullptr ? archiver->date_command : std::string();
}

// The program's routines the main run calls above the file base.
ProgramCalls TabulonProgramCalls() {
  ProgramCalls calls;
  calls.send_list_packet = SendListAsPacket;
  calls.import_description = ImportDescription;
  calls.run_execute_command = RunExecuteCommand;
  calls.run_list_archiver = RunListArchiver;
  calls.archiver_date_command = DateCommandOf;
  calls.run_archive_command = RunArchiveCommand;
  return calls;
}

// The program's run, with the probes a test gives (none in the program itself). The settings
// (the main routine's) are filled by the start-up (the command line) and the configuration,
// then read only; the lists, OK files and dupe work file the configuration builds beside them
// belong to the run (an OK file's temporary file not put in place goes with them, however the
// run ends).
void RunTabulon(Settings& settings, const TabulonProbes& probes) {
#ifdef TABULON_DOS_FLAVOUR
  RaiseFileHandleLimit();
  InitMultitaskerUnit();
#endif
  InitConsoleUnit();
  InitServicesUnit(settings);
  StartUp(settings);
  ConfigOutput config_output;
  IdleTime idle;  // the run's semaphore waits, from the configuration's on
  ReadConfigFiles(settings, config_output, idle);
  InstallHeapHook(OnHeapExhausted);
  AreaFileState areas;
  ReadAreaFile(settings, areas);
  if (probes.before_main_run != nullptr) probes.before_main_run();
  const FileBaseRunState run =
      ProcessFileBase(settings, config_output, areas, TabulonProgramCalls(), idle);
  if (probes.after_main_run != nullptr) probes.after_main_run(run);
}

// What a run that ends while it works leaves open: the replacements still being flushed
// (completed) and the description store of the area at work. (The OK files' temporary files
// went with the run's configuration output.)
void RemoveTabulonWorkFiles() {
  CompletePendingCommits();
  RemoveDescStore();
}

}  // namespace

void InstallTabulonHooks() {
  // The log writer and the log's closing are wired by the start-up, what reaches the settings by
  // the main routine.
  InstallProgramHooks({PackedTimeToSeconds, GetErrorText, HandleProgramExit});
  ExitCalls().close_monitor_pipe = CloseMonitorPipe;
  ExitCalls().remove_work_files = RemoveTabulonWorkFiles;
  InstallDizImport();
  InstallTemplateVariables();
}

void OnHeapExhausted() { EndOnExhaustedHeap(ReleaseTabulonMemory); }

namespace {

// The program's settings live here, around the run and the exit step that follows it.
int RunWithSettings(int argc, const char* const* argv, const TabulonProbes& probes) {
  Settings settings;
  const SettingsInExitStep reach(settings, true);
  return RunProgram(argc, argv, InstallTabulonHooks,
                    [&settings, &probes] { RunTabulon(settings, probes); });
}

}  // namespace

int TabulonMain(int argc, const char* const* argv) {
  UseCommitQueue(true);  // the run goes on while its finished files are flushed
  KeepFreedMemory();     // beside the flush threads, a give-back interrupts every CPU
  return RunWithSettings(argc, argv, TabulonProbes{});
}

int TabulonMainWithProbes(int argc, const char* const* argv, const TabulonProbes& probes) {
  return RunWithSettings(argc, argv, probes);
}
