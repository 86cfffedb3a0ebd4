// The services of other units that the exit step and the help box call.
//
// Each entry starts as a routine that does nothing (a box returns -1, as for Esc); the
// program's start wires the real log, pipe, box, tone, semaphore and console routines in.
// Tests replace entries to see what the exit step does.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

// The buttons of a message box that the exit step shows.
enum class BoxButtons : uint8_t { kNone, kOk };

// What a box that ends a run says: an error, or the command-line help.
enum class EndingText : uint8_t { kError, kHelp };

struct ExitServices {
  // Logs "End (Exitcode <code>)" and an empty line (unless the code is -1), closes the log.
  void (*close_log_file)(int code);
  void (*close_monitor_pipe)();
  // A message box: colour scheme, title, text (CP437 with window control bytes), buttons,
  // and t: the preselected button with buttons, else the time shown in ms (0: left open).
  int (*show_message_box)(uint8_t scheme, std::string_view title, std::string_view text,
                          BoxButtons buttons, int16_t t);
  void (*play_tone)(int hertz, int milliseconds);
  // Deletes the semaphore files that this run created (they are listed in the settings of the
  // program's main routine, which puts this in place and takes it away).
  std::function<void()> delete_own_semaphores;
  // Changes the current directory (a directory text as the start-up recorded it).
  void (*change_directory)(std::string_view dir);
  // The console's own clean-up at the end of the process (the terminal given back).
  void (*restore_console)();
  // Removes the work files of the run that an early ending leaves open (temporary outputs,
  // the description store).
  void (*remove_work_files)();
  // Where no terminal shows the boxes (cron, a pipe): writes the text of a box that ends the
  // run as plain lines, an error to standard error and the help to standard output.
  void (*write_headless)(EndingText kind, std::string_view text);
  // True when an error box waits for OK rather than closing after 5 seconds (the program's
  // WAITIFERROR / -W setting, read when the run ends).
  std::function<bool()> wait_if_error;
};

ExitServices& ExitCalls();

// Wires the console's message boxes, tones and screen restore into the exit step (the same
// for every program).
void UseConsoleInExitStep();
