// The lines of the OK files (OKFILE blocks): per area the header once, then the area's files,
// its download directory or its wildcard, each with its password text; at the end of the run
// the footers, and each file put under its configured name.
#pragma once

#include "config/ok_files.h"

struct RunContext;

// Writes the run's area's lines into every OK file of the run (after the FILES.BBS totals).
void WriteOkFileLines(const RunContext& run);
// Appends the footers, closes every OK file and renames it from its temporary name over the
// configured one in one rename(2). A file whose writing failed keeps the old OK file.
void CloseOkFiles(OkFileList& list);
