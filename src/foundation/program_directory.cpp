#include "foundation/program_directory.h"

#include <unistd.h>

#include <string>

#include "foundation/files.h"
#include "foundation/run_halt.h"
#include "foundation/run_state.h"
#include "foundation/short_text.h"
#include "foundation/text_search.h"
#include "platform/dos_path.h"

void SetProgramDirectories() {
  RunState& run = Run();
  std::string dir, name, ext;
  SplitFileName(UpperCaseStr(GetRawArgument(0)), dir, name, ext);
  run.home_dir = dir;
  char cwd[4096];
  run.start_dir = getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string();
  if (!run.home_dir.empty()) {
    std::string target = run.home_dir.substr(0, run.home_dir.size() - 1);
    // A program in the root directory: the root itself.
    if (target.empty()) target = run.home_dir;
    std::string host = HostPathOf(target);
    if (host.empty() || chdir(host.c_str()) != 0) {
      run.error_context_text = CutText(target);
      HaltRun(251);
    }
    // A program started through a relative path: its directory, now the current one, is
    // named absolutely, so names built on it stay right after the change of directory.
    const char first = run.home_dir.front();
    if (first != '\\' && first != '/' && !HasDriveSpec(run.home_dir)) {
      run.home_dir = getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string();
      if (run.home_dir.empty() || run.home_dir.back() != '/') run.home_dir += '\\';
    }
  } else {
    run.home_dir = run.start_dir;
    if (run.home_dir.empty() || (run.home_dir.back() != '\\' && run.home_dir.back() != '/'))
      run.home_dir += '\\';
  }
  run.home_dir = CutText(UpperCaseStr(run.home_dir));
}
