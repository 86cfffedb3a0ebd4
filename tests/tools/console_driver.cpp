// A small program for the end-to-end console checks under tmux.
//
//   console_driver box FILE    shows a Yes/No box; writes the result to FILE;
//                              exit status 10 + result (9 for Esc)
//   console_driver work FILE   writes lines into an output window until FILE.stop appears,
//                              checking for a break request between steps; writes "continued"
//                              to FILE when it ends by itself
//   console_driver crash FILE  draws its screen, then aborts
//   console_driver child FILE  runs a shell command on the terminal (its terminal modes go to
//                              FILE.child), then waits for FILE.stop
//   console_driver quiet FILE  runs a silent shell command behind a title box for 2 seconds,
//                              then waits for FILE.stop
// A run that ends through the break question exits with 253, as the programs do.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "console/break_question.h"
#include "console/console_windows.h"
#include "console/keyboard.h"
#include "console/message_box.h"
#include "foundation/idle_time.h"
#include "foundation/run_halt.h"
#include "foundation/settings.h"
#include "interchange/run_program.h"

namespace {

// The driver's own screen: a banner on rows 1-5 and the output window below it.
constexpr WindowRect kBannerWindow{1, 1, 80, 5};
constexpr WindowRect kMainWindow{1, 6, 80, 17};

void Note(const std::string& file, const std::string& text) {
  std::ofstream out(file, std::ios::app);
  out << text << '\n';
}

int Run(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string mode = argv[1], file = argv[2];
  InitConsoleUnit();
  OpenWindow(kBannerWindow, kFrameSingle, 7);
  WriteAt(2, 1, "Console driver");
  OpenWindow(kMainWindow, kFrameSingle, 2);
  if (mode == "box") {
    Note(file, "ready");
    int r = ShowMessageBox(3, "Question", "\x03Keep the ~descriptions~ ?", &YesNoButtons, 0);
    Note(file, "result " + std::to_string(r));
    return 10 + r;
  }
  if (mode == "work") {
    Note(file, "ready");
    for (int i = 0; access((file + ".stop").c_str(), F_OK) != 0 && i < 3000; ++i) {
      WriteLnStdOut("working " + std::to_string(i));
      CheckBreak();
      WaitMilliseconds(20);
    }
    Note(file, "continued");
    return 0;
  }
  if (mode == "child" || mode == "quiet") {
    std::string command = mode == "child"
                              ? "stty -a > " + file + ".child; echo from-$((1+1))-child; sleep 1"
                              : "^echo hidden-$((1+1)); sleep 2";
    Note(file, "ready");
    IdleTime idle;
    const int rc = RunExternalProgram(Settings{}, idle, command, 1, mode == "child" ? "" : "Busy title");
    WriteLnStdOut("back from the child");
    Note(file, "rc " + std::to_string(rc));
    for (int i = 0; access((file + ".stop").c_str(), F_OK) != 0 && i < 500; ++i)
      WaitMilliseconds(20);
    return 0;
  }
  if (mode == "crash") {
    WriteLnStdOut("about to fail");
    WaitMilliseconds(200);
    Note(file, "ready");
    std::abort();
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int code;
  try {
    code = Run(argc, argv);
  } catch (const RunHalt& halt) {
    code = halt.code;
  }
  SetBreakQuestionEnabled(false);
  RestoreScreenAtExit();
  return code & 0xFF;
}
