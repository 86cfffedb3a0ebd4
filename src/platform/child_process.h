// Starting a child program and waiting for it.
//
// The child gets an argument vector (never a command line to split), default signal handling
// and an empty signal mask, and no descriptor of ours beyond 0, 1 and 2: every file the
// program holds is opened close-on-exec, and the child closes whatever is left before exec.
// A silent child gets /dev/null as standard input, output and error; any other child shares
// the terminal, which the caller hands over in cooked mode (console_windows.h).
//
// While a child runs, the keyboard's interrupt and quit signals still reach the program's own
// handlers, which only note the request: the program asks about it once the child has ended.
// A program that does not catch them ignores them for the wait, as the child receives them.
//
// A bounded child runs in a process group of its own with a file-size limit and a time limit:
// no file it (or a program it starts) writes grows past the limit, and once the time is up or
// the child has ended, nothing of its group is left running. In its own group it does not
// receive the keyboard's signals either; the program notes them and the child finishes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// 0 leaves that side unbounded.
struct ChildBounds {
  uint64_t file_bytes = 0;    // the largest file the child may write
  int64_t milliseconds = 0;   // how long it may run
};

struct ChildOutcome {
  bool started = false;  // exec succeeded
  int start_error = 0;   // the DOS error code of a failed start (0 when started)
  bool signalled = false;
  int exit_code = 0;     // the exit status when it ended normally
  int signal = 0;        // the signal that ended it
  bool timed_out = false;  // ended because its time was up
};

// argv[0] is the host path of the program to execute.
ChildOutcome RunChildProcess(const std::vector<std::string>& argv, bool silent,
                             const ChildBounds& bounds = {});
