// Files that must not replace anything: an exclusive create and a rename that refuses an
// existing target. A file that another program is waiting to take (a mail packet in an
// inbound) is written under a name of its own, flushed (host_io.h's HostFlushToDisk) and only
// then given its final name, and neither step may destroy a file that is already there.
#pragma once

#include <string_view>

// Creates the file for writing only when no entry of that name exists in any case variant.
// Returns the descriptor, or -error: -kDosFileExists when the name is taken.
int HostCreateNew(std::string_view name);
// Renames when no entry of the new name exists in any case variant: an existing target is
// kept and the rename fails with -kDosFileExists. 0 / -error.
int HostRenameNoReplace(std::string_view old_name, std::string_view new_name);
