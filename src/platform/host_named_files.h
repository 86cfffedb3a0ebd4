// File operations on DOS-form names: the system calls of the file layer.
//
// Names are resolved through dos_path.h; every failure comes back as minus a DOS error code
// (dos_errors.h). Creates, renames and deletes keep the cached directory listings in step.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string_view>

#include "platform/dos_path.h"

enum class HostAccess : uint8_t { kRead, kWrite, kReadWrite };

// Opens an existing file. The open never waits (a named pipe without a writer, a device), and
// only a regular file is taken: a directory, a FIFO, a device or a socket is refused with
// "access denied", as DOS refuses a directory. Returns the descriptor or -error.
int HostOpenExisting(std::string_view name, HostAccess access);
int HostOpenExisting(const ResolvedPath& name, HostAccess access);
// Deletes the file when it exists (failure ignored) and creates it empty under the same name:
// the existing spelling when some case variant of the name exists, else the name as given.
// Only a regular file is made or taken, without waiting, as by HostOpenExisting.
// Returns the descriptor or -error.
// `permissions` are the new file's mode bits before the umask.
int HostDeleteAndCreate(std::string_view name, HostAccess access, unsigned permissions = 0666);
// The same for a name just resolved: whether it exists is taken from the resolution.
int HostDeleteAndCreate(const ResolvedPath& name, HostAccess access, unsigned permissions = 0666);
// Removes a file. A directory is refused with "access denied". 0 / -error.
int HostDelete(std::string_view name);
int HostDelete(const ResolvedPath& name);
// Renames in one rename(2); an existing target (in any case variant) is replaced. 0 / -error.
int HostRename(std::string_view old_name, std::string_view new_name);
// Creates one directory. 0 / -error.
int HostMakeDir(std::string_view name);
// stat(2) of a DOS-form name. 0 / -error.
int HostStat(std::string_view name, struct stat& st);
int HostStat(const ResolvedPath& name, struct stat& st);
// True when the name is an existing regular file (a link to one counts).
bool HostIsRegularFile(std::string_view name);

// True when both DOS-form names resolve to one existing file (same device and inode): another
// spelling, another case, a link.
bool HostIsSameFile(std::string_view a, std::string_view b);
bool HostIsSameFile(const ResolvedPath& a, const ResolvedPath& b);
