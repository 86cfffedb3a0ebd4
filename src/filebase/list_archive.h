// Archiving a finished output list (ARCHIVELIST, ADDTOARCHIVE, DELOLDARCHIVE).
#pragma once

#include <string>

struct IdleTime;
struct ListRec;
struct Settings;

// Runs an archiver's ADD command with `archive` for %A and the file on disk `file` for %F,
// output to the null device, after the semaphore waits (counted in `idle`); the child's exit
// code, or -1 when it did not run or end normally. The run's settings come along.
using ListArchiverRun = int (*)(const Settings& settings, const std::string& add_command,
                                const std::string& archive, const std::string& file,
                                IdleTime& idle);

// Adds the list (and its ADDTOARCHIVE files) to its archive through the archiver's ADD command.
// Nothing happens for a DYNAMIC list, a list that was not opened, or one whose archiver is unknown
// or has no ADD command. Files are deleted (DELETE) only after the archiver ended with 0 and the
// archive exists; with DELOLDARCHIVE the old archive is moved aside and removed only once the new
// one exists, and put back when the archiver fails. The archivers are those of `settings`;
// `run_add_command` runs the ADD command (none: nothing runs, so nothing is ever deleted), its
// waits counted in the run's `idle`. True when the list has such an archiver, so its archiving was
// tried (the end of the run writes an empty line after the lists once one was).
bool ArchiveFinishedList(ListRec& list, const Settings& settings, ListArchiverRun run_add_command,
                         IdleTime& idle);
