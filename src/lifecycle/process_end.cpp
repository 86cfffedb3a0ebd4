#include "lifecycle/process_end.h"

#include "console/break_question.h"
#include "foundation/program_hooks.h"
#include "lifecycle/exit_step_services.h"

namespace {
bool exit_step_installed = false;
}  // namespace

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
