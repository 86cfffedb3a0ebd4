/*
 * Ends a run: HandleProgramExit picks a report from the kind of halt and its code, then
 * CleanUpAndHalt releases what the run holds and returns the exit status. The report has to come
 * first, because it writes to the log that the clean-up closes. Program-specific actions go
 * through the ExitCalls hooks, while the line and context of an error come from the shared run
 * state.
 */
#include "lifecycle/exit_step.h"

#include <string>

#include "foundation/dos_files.h"
#include "foundation/error_text.h"
#include "foundation/program_hooks.h"
#include "foundation/run_state.h"
#include "lifecycle/exit_step_services.h"
#include "platform/commit_queue.h"
#include "services/busy_file.h"

namespace {

// Runs one step of the exit; a failure (also a further ending) is ignored so that the
// remaining steps still run.
template <class Step>
void Guarded(Step&& step) {
  try {
    step();
  } catch (...) {
  }
}

constexpr char kLogClassBanner = '\xFE';
constexpr std::size_t kHelpBlockSize = 1024;

void ShowErrorBox(const std::string& text) {
  ExitCalls().write_headless(EndingText::kError, text);
  // With wait set the box has an OK button and no time limit (0); otherwise it has no button and a
  // limit of 5000 ms.
  const bool wait = ExitCalls().wait_if_error();
  ExitCalls().show_message_box(8, "Error", text, wait ? BoxButtons::kOk : BoxButtons::kNone,
                               static_cast<int16_t>(wait ? 0 : 5000));
}

// Runs before the error box, so the semaphores are dealt with before the box can wait for OK.
// CleanUpAndHalt repeats the deletion for endings that skip this, such as a user break.
void DisposeBeepAndDelete() {
  Guarded(DisposeProgramLists);
  Guarded([] { ExitCalls().delete_own_semaphores(); });
  Guarded(ErrorBeep);
}

void ReportRuntimeError(const RunHalt& halt) {
  const std::string line =
      "Runtime Error " + std::to_string(halt.code) + " at Addr " + halt.address;
  const std::string text = ErrorTextOf(halt.code);
  Guarded([&] { LogLine(kLogClassBanner, line); });
  Guarded([&] { LogLine('!', text); });
  DisposeBeepAndDelete();
  if (halt.code != CodeOf(ExitCode::kHeapOverflow))
    Guarded([&] { ShowErrorBox("\x03" + line + "\r\n\x03" + text); });
}

// Where the line of an error report stands: its number, after the file's name when a reader
// named the file ("INC.CFG, line 12").
std::string LinePlace(const RunState& run) {
  const std::string number = std::to_string(run.current_line_no);
  if (run.current_line_file.empty()) return number;
  return run.current_line_file + ", line " + number;
}

void ReportErrorCode(int code) {
  if (code == CodeOf(ExitCode::kUserBreak)) {
    Guarded([] { LogLine('!', "User break"); });
    return;
  }
  const RunState& run = Run();
  const std::string text = ErrorTextOf(code);
  const std::string line_no = LinePlace(run);
  Guarded([&] { LogLine('!', text); });
  // Line number 0 means no line to name; ReadKordexConfig sets it back to 0 after reading.
  if (run.current_line_no != 0)
    Guarded([&] { LogLine('=', "\xC0\xC4[" + line_no + "] " + run.error_context_text); });
  if (!run.error_detail.empty()) Guarded([&] { LogLine('=', run.error_detail); });
  DisposeBeepAndDelete();
  std::string box = "\x03" + text;
  if (run.current_line_no != 0) box += "\r\n~ [" + line_no + "] " + run.error_context_text;
  if (!run.error_detail.empty()) box += "\r\n~" + run.error_detail;
  Guarded([&] { ShowErrorBox(box); });
}

}  // namespace

void ErrorBeep() {
  ExitCalls().play_tone(1320, 40);
  ExitCalls().play_tone(990, 40);
  ExitCalls().play_tone(880, 40);
  ExitCalls().play_tone(1320, 30);
}

void ShowHelpAndExit(std::string_view error_text) {
  ExitCalls().delete_own_semaphores();
  std::string text, help;
  if (!error_text.empty()) {
    ErrorBeep();
    text += '\x7F';
    text += error_text;
    text += "\r\n\n";
    ExitCalls().write_headless(EndingText::kError, error_text);
  }
  for (std::string_view part : kHelpTexts) help += part;
  ExitCalls().write_headless(EndingText::kHelp, help);
  text += help;
  // The error text stands first, so the cut to 1023 bytes takes the end of the help.
  if (text.size() > kHelpBlockSize - 1) text.resize(kHelpBlockSize - 1);
  ExitCalls().show_message_box(3, "Help", text, BoxButtons::kOk, 0);
  HaltRun(ExitCode::kHelpShown);
}

int HandleProgramExit(const RunHalt& halt) {
  // Only the low byte counts here, as in the exit status: a code of 256 gives 0 and is not
  // reported.
  const int low = halt.code & 0xFF;
  if (halt.runtime_error) {
    ReportRuntimeError(halt);
  } else if (low != CodeOf(ExitCode::kDone) && low != CodeOf(ExitCode::kHelpShown)) {
    ReportErrorCode(halt.code);
  }
  return CleanUpAndHalt(halt.code);
}

int CleanUpAndHalt(int code) {
  // ClaimKordexBusyFile sets busy_file_not_ours before any claim, so a Kordex run with -B releases
  // no busy file here.
  const RunState& run = Run();
  // Replacements still being flushed are put in place before anything else ends.
  Guarded(CompleteAllCommits);
  Guarded([] { ExitCalls().remove_work_files(); });
  // Only the busy file this run created goes; one that another run took over stays.
  if (!run.busy_file_not_ours) Guarded([] { ReleaseBusyFile(); });
  Guarded([&] { ExitCalls().close_log_file(code); });
  Guarded([] { ExitCalls().close_monitor_pipe(); });
  Guarded([] { ExitCalls().delete_own_semaphores(); });
  Guarded([&] { ExitCalls().change_directory(run.start_dir); });
  return code & 0xFF;
}
