// Putting a finished file (flushed with HostFlushToDisk) in the place of another under the
// name the caller wrote it as (FILES.B$$ over FILES.BBS): a symbolic link keeps pointing at
// the replaced file and the old file's permission bits stay.
#pragma once

#include <string_view>

// Renames `old_name` over `new_name` in one rename(2). When `new_name` is a symbolic link, the
// file it names is replaced and the link stays; the replaced file's permission bits pass to the
// new one. 0 / -error (17 when the two lie on different file systems).
int HostRenameOverKeepingLink(std::string_view old_name, std::string_view new_name);

// Moves a file to a new name in one rename(2): over an existing file when `replace`, else never
// over an existing name (the system checks in the same step). 0 / -error: 5 when the new name
// is taken and not to be replaced; 17 when the two lie on different file systems, the file
// system cannot make that check, or the file to replace is a symbolic link (the caller copies
// then, through the link).
int HostMoveFile(std::string_view old_name, std::string_view new_name, bool replace);
