// Where the program is: its directory, named the two ways the run needs.
#pragma once

#include <string>

// The program's directory, where the run works from and where its files lie (TABULON.CFG,
// TABULON.BSY, the FILE_ID.DIZ work file). The start-up fills it (SetProgramDirectories) into
// the run's settings; what builds names on it or gives it to a child program reads it there.
struct ProgramPlace {
  std::string dir;       // its DOS text, upper case, with a trailing '\' (shown and built on)
  std::string host_dir;  // as the host spells it, with a trailing '/' (what a child program is
                         // given)
};
