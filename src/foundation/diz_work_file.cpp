/*
 * Builds the work file's path and deletes its spellings.
 */
#include "foundation/diz_work_file.h"

#include "foundation/dos_files.h"
#include "platform/host_work_files.h"

std::string DizWorkPath(const ProgramPlace& place) { return place.dir + "FILE_ID.DIZ"; }

void RemoveWorkFile(const std::string& path) {
  // One deletion per pass, at most 16; a failed one ends the loop.
  for (int i = 0; i < 16 && !HostNameOnDisk(path).empty(); ++i)
    if (DeleteFileForce(path) < 0) break;
}
