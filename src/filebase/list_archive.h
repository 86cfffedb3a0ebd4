// Archiving a finished output list (ARCHIVELIST, ADDTOARCHIVE, DELOLDARCHIVE).
#pragma once

struct ListRec;

// True once a list was archived in this run (the end of the run then writes an empty line).
bool& ListArchivedThisRun();

// Adds the list (and its ADDTOARCHIVE files) to its archive through the archiver's ADD
// command. Nothing happens for a DYNAMIC list, a list that was not opened, or one whose
// archiver is unknown or has no ADD command. Files are deleted (DELETE) only after the archiver
// ended with 0 and the archive exists; with DELOLDARCHIVE the old archive is moved aside and
// removed only once the new one exists, and put back when the archiver fails.
void ArchiveFinishedList(ListRec& list);
