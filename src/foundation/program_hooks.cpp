/*
 * Forwards shared calls to the routines in one process-wide hook table, testing each for null
 * first.
 */
#include "foundation/program_hooks.h"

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
    // Code 65536 has zero low 16 bits, so its text stays empty.
    text = "Unknown error";
  }
  return text;
}
