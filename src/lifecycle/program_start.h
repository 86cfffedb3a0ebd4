// What every program's run starts with and ends through: the hooks of the exit step, the Begin
// line with the version and build date, the facts of the running system, the program's screen
// (banner, output window, two status windows), the busy file, and the catch ladder around the
// run that turns every ending into the exit step's status.
#pragma once

#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <string_view>

#include "console/console_windows.h"
#include "foundation/run_halt.h"

struct ProgramPlace;
struct Settings;

// The program's own services behind the shared exit step.
struct ProgramHookSet {
  uint16_t (*packed_time_to_seconds)(uint16_t time_word);
  void (*error_text)(int code, std::string& text);
  int (*exit_step)(const RunHalt& halt);
};
// Puts the set in place and wires the console into the exit step.
void InstallProgramHooks(const ProgramHookSet& set);

// The reach of the exit step and the heap hook into the settings of a program, owned by the
// program's main routine beside this object: while it lives, the exit step reads WAITIFERROR
// from them and deletes the semaphores they list, and (with `dispose_configuration`) freeing
// the program's lists frees their configuration lists (DisposeConfiguration). Its end puts
// back the routines that do nothing and lets the log forget them, so an exit step that came
// after the owner reaches nothing that is gone.
class SettingsInExitStep {
 public:
  SettingsInExitStep(Settings& cfg, bool dispose_configuration);
  ~SettingsInExitStep();
  SettingsInExitStep(const SettingsInExitStep&) = delete;
  SettingsInExitStep& operator=(const SettingsInExitStep&) = delete;

 private:
  const Settings& cfg_;
};

// "3.10-Linux": the version with the build's suffix.
std::string VersionText();
// "30.May 99": the build date, with the month names of the settings.
std::string BuildDateText(const Settings& cfg);

// The first steps of a run: line number and error context cleared, the busy file not ours yet,
// the exit step installed, the run's start time taken, the Begin line ("Begin " + the program
// word + version + build date) in cfg.begin_line, with the run's start time of day.
void BeginRun(std::string_view program_word, Settings& cfg);

// The running system: its version word (major in the high byte), the platform bits (the
// native build stands where the OS/2 build stands: its configuration lines apply) and the
// name "LINUX" for the OS variable; into `cfg`. Returns the name.
std::string DetectSystem(Settings& cfg);
// The variables OS (the name DetectSystem returned) and VERSION among the defines of `cfg`.
void DefineSystemVariables(Settings& cfg, const std::string& os_name);

// A program's screen: where its four windows stand.
struct ScreenLayout {
  WindowRect banner, main, left_status, right_status;
};
// The window numbers a program's start opened (-1 before).
struct StartWindows {
  int banner = -1, main = -1, left_status = -1, right_status = -1;
};
// A program's screen with what its banner and its two progress bars show at the start.
struct ProgramScreen {
  ScreenLayout layout;
  uint8_t main_frame;      // the main window's frame style (the others are framed)
  std::string_view title;  // the banner's first line
  std::string_view left_label, left_title, right_label, right_title;
};
// Opens the windows: the banner with the title, version, build date and free memory; the main
// window (made current), the status windows as status slots 0 and 1 with their bars started.
// The configuration levels show the file being read on the main window's current row and its
// progress in slot 0. The banner's build date takes the month names of `cfg`.
StartWindows OpenProgramWindows(const ProgramScreen& screen, const Settings& cfg);

// Claims TABULON.BSY in the program directory `place` for the run that started at
// `start_unix_time`: ends the run with 238 while another run holds it, 237 when it cannot be
// created.
void ClaimRunBusyFile(const ProgramPlace& place, int64_t start_unix_time);

// Raised by the heap hook (a bad_alloc, as a new-handler must raise): the run ends with exit
// code 203 through the exit step, not as a run-time error.
struct HeapExhausted : std::bad_alloc {
  const char* what() const noexcept override { return "heap exhausted"; }
};
// Makes `hook` the new-handler, keeping the earlier one.
void InstallHeapHook(std::new_handler hook);
// The heap hook's common ending: puts the earlier handler back first (an allocation that fails
// while the hook runs, or in the exit step, must not enter it again), runs the program's
// `release` step (none: nullptr), clears the line number and raises HeapExhausted.
[[noreturn]] void EndOnExhaustedHeap(void (*release)());

// Runs a program: its hooks installed, the command line kept, then `run`; the run's ending
// (RunHalt, an exhausted heap, any other fault as a general protection fault) goes through
// the exit step. Returns the process exit status.
int RunProgram(int argc, const char* const* argv, void (*install_hooks)(),
               const std::function<void()>& run);
