// Starting a child program and waiting for it.
//
// The child gets an argument vector (never a command line to split), default signal handling
// and an empty signal mask, and no descriptor of ours beyond 0, 1 and 2: every file the
// program holds is opened close-on-exec, and the child closes whatever is left before exec.
// A silent child gets /dev/null as standard input, output and error; any other child shares
// the terminal, which the caller hands over in cooked mode (console_windows.h). While it runs
// the parent ignores the keyboard's interrupt and quit signals, as the child receives them.
#pragma once

#include <string>
#include <vector>

struct ChildOutcome {
  bool started = false;  // exec succeeded
  int start_error = 0;   // the DOS error code of a failed start (0 when started)
  bool signalled = false;
  int exit_code = 0;     // the exit status when it ended normally
  int signal = 0;        // the signal that ended it
};

// argv[0] is the host path of the program to execute.
ChildOutcome RunChildProcess(const std::vector<std::string>& argv, bool silent);
