#include "foundation/program_hooks.h"
#include "foundation/process_reset.h"

#include "foundation/break_question.h"

#include "foundation/exit_services.h"

namespace {
bool exit_step_installed = false;
}  // namespace

ProgramHooks& Hooks() {
  static ProgramHooks hooks;
  return hooks;
}

void LogLine(char log_class, std::string_view text) {
  if (Hooks().write_log_line) Hooks().write_log_line(log_class, text);
}

void DisposeProgramLists() {
  if (Hooks().dispose_lists_once) Hooks().dispose_lists_once();
}

std::string ErrorTextOf(int code) {
  std::string text;
  if (Hooks().error_text) {
    Hooks().error_text(code, text);
  } else if ((code & 0xFFFF) != 0) {
    text = "Unknown error";
  }
  return text;
}

void InstallExitStep() { exit_step_installed = true; }
void ResetExitStep() { exit_step_installed = false; }

int EndProcess(const RunHalt& halt) {
  int status = halt.code & 0xFF;
  // From here on a Ctrl-C cannot interrupt the ending with a second question.
  SetBreakQuestionEnabled(false);
  if (exit_step_installed && Hooks().exit_step) {
    exit_step_installed = false;
    try {
      status = Hooks().exit_step(halt) & 0xFF;
    } catch (...) {
      // The exit step guards its own steps; whatever still escapes it must not keep the
      // process from ending with its code.
    }
  }
  try {
    ExitCalls().restore_console();
  } catch (...) {
  }
  return status;
}
