// The five routines that the shared foundation services call but each program supplies.
//
// Each program fills Hooks() at start-up with its own log writer, seconds-of-day conversion,
// once-only disposal of its lists, error-text table and exit step. Until a hook is set, it
// does nothing (log, disposal), gives "Unknown error" (error text) or computes the shared
// conversion (seconds of day).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/run_halt.h"

struct ProgramHooks {
  // Writes one log message of a class (also to the monitor pipe).
  void (*write_log_line)(char log_class, std::string_view text) = nullptr;
  // Seconds of the day of a packed DOS time word, modulo 65536.
  uint16_t (*packed_time_to_seconds)(uint16_t time_word) = nullptr;
  // Frees the program's configuration lists; only the first call frees anything. It reaches
  // the settings of the program's main routine, which puts it in place and takes it away.
  std::function<void()> dispose_lists_once;
  // The message of an error code; code 0 leaves `text` as it was.
  void (*error_text)(int code, std::string& text) = nullptr;
  // The exit step: logs and cleans up after the ending `halt`; returns the exit status.
  int (*exit_step)(const RunHalt& halt) = nullptr;
};

ProgramHooks& Hooks();

// Calls through the hooks.
void LogLine(char log_class, std::string_view text);
void DisposeProgramLists();
std::string ErrorTextOf(int code);
