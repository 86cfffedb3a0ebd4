/*
 * Reads and changes the process-wide current directory through getcwd and chdir; DOS-form paths go
 * through HostPathOf first and then take the host-path route.
 */
#include "platform/working_dir.h"

#include <unistd.h>

#include <climits>

#include "platform/dos_path.h"

std::string CurrentHostDirectory() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

bool ChangeHostDirectory(const std::string& host_path) {
  return !host_path.empty() && chdir(host_path.c_str()) == 0;
}

bool ChangeDosDirectory(std::string_view dos_path) {
  if (dos_path.empty()) return false;
  return ChangeHostDirectory(HostPathOf(dos_path));
}
