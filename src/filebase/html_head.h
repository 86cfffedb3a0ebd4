// The head lines of every HTML file the run writes (HTML lists and the per-area HTML lists).
#pragma once

#include "foundation/dos_files.h"

// "<html>", "<!--", "  Produced by TABULON v3.10 at D-Mon-YYYY" (today, the month in English)
// and "//-->", each ended by CR LF. The result of the first write that failed, else 0.
int WriteHtmlHead(DosFile& file);
