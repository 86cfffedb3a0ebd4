// The FILE_ID.DIZ work file in the program's directory: archivers extract it there and the
// description editors leave it there, in whatever case they spell its name. It is read (through
// platform/host_work_files.h) only as a regular file, never through a symbolic link an archive
// may carry.
#pragma once

#include <string>

#include "foundation/program_place.h"

// The work file as the programs name it: the program's directory and "FILE_ID.DIZ".
std::string DizWorkPath(const ProgramPlace& place);

// Removes a work file of the program's directory in every case variant (archivers on Linux
// write file_id.diz), so that a stale one is never read back.
void RemoveWorkFile(const std::string& path);
