/*
 * Keeps the one table of calls through which the exit step reaches the log, the console and the
 * file system. ExitCalls builds it on first use with routines that do nothing, apart from the
 * directory change, so an ending before the wiring still finds every entry callable.
 * UseConsoleInExitStep then overwrites the four console entries in that same table, and later
 * callers get the new routines.
 */
#include "lifecycle/exit_step_services.h"

#include <string>

#include "console/console_windows.h"
#include "console/keyboard.h"
#include "console/message_box.h"
#include "platform/host_open_files.h"
#include "platform/working_dir.h"

namespace {

constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

void NoCode(int) {}
void Nothing() {}
int NoBox(uint8_t, std::string_view, std::string_view, BoxButtons, int16_t) { return -1; }
void NoTone(int, int) {}
void NoText(EndingText, std::string_view) {}
bool NoWait() { return false; }

// The exit step's boxes: OK to wait for, or none for a box shown for a time.
int ShowExitBox(uint8_t scheme, std::string_view title, std::string_view text, BoxButtons buttons,
                int16_t t) {
  return ShowMessageBox(scheme, title, text, buttons == BoxButtons::kOk ? &OkButtons : nullptr, t);
}

// With a terminal the box itself shows the text, so nothing is written here. The result of the
// write is ignored: an ending goes on even when the standard output or error is closed.
void WriteWhenHeadless(EndingText kind, std::string_view text) {
  if (!Console().headless()) return;
  const std::string lines = BoxTextAsLines(text);
  HostWriteBlock(kind == EndingText::kHelp ? kStandardOutput : kStandardError, lines.data(),
                 lines.size());
}

void ChangeDirectoryDirect(std::string_view dir) {
  if (dir.empty()) return;
  // The exit step ignores a failing directory change.
  ChangeHostDirectory(std::string(dir));
}

}  // namespace

ExitServices& ExitCalls() {
  static ExitServices services{
      .close_log_file = NoCode,
      .close_monitor_pipe = Nothing,
      .show_message_box = NoBox,
      .play_tone = NoTone,
      .delete_own_semaphores = Nothing,
      .change_directory = ChangeDirectoryDirect,
      .restore_console = Nothing,
      .remove_work_files = Nothing,
      .write_headless = NoText,
      .wait_if_error = NoWait,
  };
  return services;
}

void UseConsoleInExitStep() {
  ExitServices& calls = ExitCalls();
  calls.show_message_box = ShowExitBox;
  calls.play_tone = PlayTone;
  calls.restore_console = RestoreScreenAtExit;
  calls.write_headless = WriteWhenHeadless;
}
