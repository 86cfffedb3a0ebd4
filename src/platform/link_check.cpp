/*
 * Tests the directory entry itself with lstat, without following it; a failed lookup answers
 * false.
 */
#include "platform/link_check.h"

#include <sys/stat.h>

#include <string>

#include "platform/dos_path.h"

bool HostIsSymbolicLink(std::string_view name) {
  const std::string host = HostPathOf(name);
  struct stat st {};
  return lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}
