// Files written for another program to take: created only under a free name, flushed to the
// disk, and renamed only onto a free name. Nothing here replaces or deletes an existing file.
#pragma once

#include <string_view>

#include "foundation/files.h"

// Creates the file for writing when no file of that name exists (in any case variant); 0,
// -kDosFileExists when the name is taken, or -error.
int CreateNewFile(DosFile& file, std::string_view name);
// Writes the file's data to the disk; 0 / -error.
int FlushFileToDisk(DosFile& file);
// Gives a file a name that no file has yet; 0, -kDosFileExists when the name is taken (the
// file of that name is kept), or -error.
int RenameFileNoReplace(std::string_view old_name, std::string_view new_name);
