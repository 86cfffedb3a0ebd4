// Work files that outside programs leave in the program's directory (an archiver's extracted
// FILE_ID.DIZ, an external editor's result): read only as regular files, never through a
// symbolic link, and found in whatever case the program wrote them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Reads at most `limit` bytes of the regular file named (DOS form). The last component is
// opened without following a symbolic link. 0 / -error; -kDosAccessDenied for a link, a
// directory or any other file that is not regular.
int HostReadRegularFile(std::string_view name, std::size_t limit, std::string& bytes);
// The name of the file as it stands on the disk (its case), or empty when there is none.
std::string HostNameOnDisk(std::string_view name);
