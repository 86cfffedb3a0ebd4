/*
 * Carries a program from its first step to its exit status. RunProgram installs the hooks, keeps
 * the command line and calls the run, for which the other functions prepare settings, screen and
 * busy file. Endings travel as exceptions: RunProgram catches them and hands a RunHalt to
 * EndProcess. The steps share Run(), ExitCalls(), Hooks() and the saved new-handler. BeginRun has
 * to come before ClaimRunBusyFile, because it sets the busy-file flag that a successful claim
 * clears.
 */
#include "lifecycle/program_start.h"

#include <exception>

#include "config/config_reader_state.h"
#include "console/run_display.h"
#include "console/status_windows.h"
#include "foundation/dates.h"
#include "foundation/defines.h"
#include "foundation/dos_files.h"
#include "foundation/program_hooks.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/text_search.h"
#include "lifecycle/exit_step_services.h"
#include "lifecycle/process_end.h"
#include "platform/system_facts.h"
#include "services/busy_file.h"
#include "services/log_file.h"
#include "services/semaphores.h"
#ifdef TABULON_DOS_FLAVOUR
#include "dosplatform/multitasker.h"
#endif

namespace {

// The address text of a run-time error: Linux has no segment:offset to show.
constexpr char kRuntimeErrorAddress[] = "0000:0000";

std::new_handler g_saved_new_handler = nullptr;

std::string TwoDigits(int n) {
  std::string text = std::to_string(n % 100);
  if (text.size() < 2) text.insert(0, "0");
  return text;
}


}  // namespace

void InstallProgramHooks(const ProgramHookSet& set) {
  ProgramHooks& hooks = Hooks();
  hooks.packed_time_to_seconds = set.packed_time_to_seconds;
  hooks.error_text = set.error_text;
  hooks.exit_step = set.exit_step;
  UseConsoleInExitStep();
}

SettingsInExitStep::SettingsInExitStep(Settings& cfg, bool dispose_configuration) : cfg_(cfg) {
  // The lambdas hold a reference, not a copy, so a semaphore or WAITIFERROR setting that changes
  // after this point still counts at the ending; cfg therefore has to outlive this object.
  ExitCalls().delete_own_semaphores = [&cfg] { DeleteOwnSemaphores(cfg.semaphore_list); };
  ExitCalls().wait_if_error = [&cfg] { return cfg.wait_if_error; };
  if (dispose_configuration) Hooks().dispose_lists_once = [&cfg] { DisposeConfiguration(cfg); };
}

SettingsInExitStep::~SettingsInExitStep() {
  ExitCalls().delete_own_semaphores = [] {};
  ExitCalls().wait_if_error = [] { return false; };
  Hooks().dispose_lists_once = nullptr;
  if (LogState().settings == &cfg_) LogState().settings = nullptr;
}

std::string VersionText() { return std::string(kVersionMajor) + kVersionMinor + kBuildSuffix; }

std::string BuildDateText(const Settings& cfg) {
  // Months count from 1 and the name table from 0: month 5 reads element 4.
  return TwoDigits(kBuildDay) + "." + cfg.month_names[kBuildMonth - 1] + " " +
         TwoDigits(kBuildYear);
}

void BeginRun(std::string_view program_word, Settings& cfg) {
  RunState& run = Run();
  run.current_line_no = 0;
  run.current_line_file.clear();
  run.error_context_text.clear();
  // Set before the exit step goes in, so an ending before a successful claim does not take another
  // run's busy file for its own.
  run.busy_file_not_ours = true;
  InstallExitStep();
  cfg.run_start_time = PackedTimeToSeconds(static_cast<uint16_t>(GetPackedNow() & 0xFFFF));
  cfg.run_start_clock = ElapsedClockSeconds();
  cfg.begin_line =
      "Begin " + std::string(program_word) + " " + VersionText() + " (" + BuildDateText(cfg) + ")";
}

#ifdef TABULON_DOS_FLAVOUR
// The DOS protected-mode build: the DOS version (major in the low byte, minor in the high
// byte), the build bit, and what runs the program: Windows NT, Windows 95/98, an OS/2 DOS box or
// plain DOS, as the OS variable and the multitasker probes tell.
std::string DetectSystem(Settings& cfg) {
  // Minor 10 and major 7 give 0x0A07, the reverse of the byte order in the Linux branch.
  cfg.os_version_word = static_cast<uint16_t>(DosMinorVersion() << 8 | DosMajorVersion());
  std::string name = UpperCaseStr(EnvironmentValue("OS").value_or(""));
  uint32_t bits = kPlatformDosProt;
  // With OS unset, DOS 7 with the time-slice call still counts as Windows 95/98, and the test for
  // it comes before the OS/2 one.
  if (name == "WINDOWS_NT") {
    bits |= kPlatformWinNt;
  } else if (name == "WIN_95" || name == "WIN_98" ||
             (Multitasker().TimeSliceCallAvailable && DosMajorVersion() == 7)) {
    bits |= kPlatformWin9x;
    name = "WIN_95/98";
  } else if (Multitasker().InOs2DosSession) {
    bits |= kPlatformOs2;
    name = "OS/2";
  } else {
    bits |= kPlatformDos;
    name = "DOS";
  }
  cfg.platform_bits = bits;
  return name;
}
#else
std::string DetectSystem(Settings& cfg) {
  const KernelVersion kernel = RunningKernelVersion();
  cfg.os_version_word =
      static_cast<uint16_t>(((kernel.major & 0xFF) << 8) | (kernel.minor & 0xFF));
  cfg.platform_bits = kPlatformOs2Build | kPlatformOs2;
  return "LINUX";
}
#endif

void DefineSystemVariables(Settings& cfg, const std::string& os_name) {
  SetDefine(cfg.define_list, "OS", os_name);
  SetDefine(cfg.define_list, "VERSION", std::string(kVersionMajor) + kVersionMinor);
}

StartWindows OpenProgramWindows(const ProgramScreen& screen, const Settings& cfg) {
  StartWindows w;
  w.banner = OpenWindow(screen.layout.banner, kFrameSingle, 7);
  WriteAt(2, 1, screen.title);
  WriteAt(58, 1, "~v" + VersionText() + " " + BuildDateText(cfg));
  WriteAt(58, 3, "~Memory:");
  WriteAt(73, 3, "KByte");
  ShowFreeMemory(w.banner);
  w.main = OpenWindow(screen.layout.main, screen.main_frame, 2);
  w.left_status = OpenWindow(screen.layout.left_status, kFrameSingle, 4);
  w.right_status = OpenWindow(screen.layout.right_status, kFrameSingle, 4);
  StatusSlots()[0].window_number = w.left_status;
  StatusSlots()[1].window_number = w.right_status;
  SelectWindow(w.main);
  StartProgressBar(screen.left_label, screen.left_title, 0);
  StartProgressBar(screen.right_label, screen.right_title, 1);
  // From here on the run shows its progress in these windows.
  static ConsoleDisplay console(w.main, w.banner);
  // The static object is built in the first call only, so a later call needs this assignment to
  // pick up its new window numbers. Being static, it outlives this function, as the pointer given
  // to SetDisplay requires.
  console = ConsoleDisplay(w.main, w.banner);
  SetDisplay(&console);
  return w;
}

void ClaimRunBusyFile(const ProgramPlace& place, int64_t start_unix_time) {
  switch (ClaimBusyFile(place.dir + "TABULON.BSY", start_unix_time)) {
    case BusyClaim::kOurs:
      Run().busy_file_not_ours = false;
      return;
    case BusyClaim::kAnotherRun:
      // HaltRun does not return, so this case cannot run on into the next.
      HaltRun(ExitCode::kAnotherRunActive);
    case BusyClaim::kCannotCreate:
      HaltRun(ExitCode::kBusyFileNotCreated);
  }
}

// Meant for one call per run: a second would save the first hook as the earlier handler, and
// EndOnExhaustedHeap would put that back.
void InstallHeapHook(std::new_handler hook) { g_saved_new_handler = std::set_new_handler(hook); }

void EndOnExhaustedHeap(void (*release)()) {
  std::set_new_handler(g_saved_new_handler);
  if (release != nullptr) release();
  Run().current_line_no = 0;
  // operator new calls its handler again whenever it returns, so leaving by an exception is what
  // stops the retry.
  throw HeapExhausted();
}

int RunProgram(int argc, const char* const* argv, void (*install_hooks)(),
               const std::function<void()>& run) {
  install_hooks();
  SetRawCommandLine(argc, argv);
  try {
    run();
    // A run that returns normally is turned into a halt too, so success takes the same path
    // through EndProcess.
    HaltRun(ExitCode::kDone);
  } catch (const RunHalt& halt) {
    return EndProcess(halt);
  } catch (const HeapExhausted&) {
    // Caught ahead of std::bad_alloc, its base, which would otherwise take it and report a
    // run-time error.
    return EndProcess(RunHalt{CodeOf(ExitCode::kHeapOverflow), false, {}});
  } catch (const std::bad_alloc&) {
    // An allocation failed before the hook was in place (or past it): a run-time error.
    std::set_new_handler(g_saved_new_handler);
    return EndProcess(RunHalt{CodeOf(ExitCode::kHeapOverflow), true, kRuntimeErrorAddress});
  } catch (const std::exception&) {
    // A fault that no unit handles still ends through the exit step (log, busy file), as a
    // general protection fault would.
    return EndProcess(RunHalt{CodeOf(ExitCode::kProtectionFault), true, kRuntimeErrorAddress});
  }
}
