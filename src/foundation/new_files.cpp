/*
 * Thin layer that passes names and descriptors of DosFile records to the host routines.
 */
#include "foundation/new_files.h"

#include "platform/host_io.h"
#include "platform/host_new_files.h"

int CreateNewFile(DosFile& file, std::string_view name) {
  int fd = HostCreateNew(name);
  if (fd < 0) return fd;
  // Reached only on success, so a refused name leaves the caller's record untouched.
  file = DosFile();
  file.fd = fd;
  file.name = std::string(name);
  return 0;
}

int FlushFileToDisk(DosFile& file) { return HostFlushToDisk(file.fd); }

int RenameFileNoReplace(std::string_view old_name, std::string_view new_name) {
  return HostRenameNoReplace(old_name, new_name);
}
