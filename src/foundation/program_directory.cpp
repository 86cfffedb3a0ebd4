#include "foundation/program_directory.h"

#include <string>

#include "foundation/dos_files.h"
#include "foundation/run_halt.h"
#include "foundation/run_state.h"
#include "foundation/short_text.h"
#include "foundation/text_search.h"
#include "platform/dos_path.h"
#include "platform/working_dir.h"

ProgramPlace SetProgramDirectories() {
  RunState& run = Run();
  run.start_dir = CurrentHostDirectory();
  // The directory comes from the program path as it was spelled: a host path, changed into
  // as it stands. Only its DOS text is upper-cased, for what is shown and built on it.
  const std::string program = GetRawArgument(0);
  const std::size_t slash = program.rfind('/');
  std::string host = slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
  if (!host.empty()) {
    const std::string target = host.size() > 1 ? host.substr(0, host.size() - 1) : host;
    if (!ChangeHostDirectory(target)) {
      run.error_context_text = CutText(DosFormOfHostPath(target));
      HaltRun(ExitCode::kIllegalDirectory);
    }
    // A program started through a relative path: its directory, now the current one, is
    // named absolutely, so names built on it stay right after the change of directory.
    if (host.front() != '/') host = CurrentHostDirectory();
  } else {
    host = run.start_dir;
  }
  if (host.empty() || host.back() != '/') host += '/';
  ProgramPlace place;
  place.host_dir = host;
  place.dir = CutText(DosFormOfHostPath(host));
  if (place.dir.back() != '\\') place.dir = CutText(place.dir, kMaxText - 1) + "\\";
  SetKnownDirectory(place.dir, place.host_dir);
  return place;
}
