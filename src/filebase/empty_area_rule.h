// What the main run does with an area whose list gave no entries.
#pragma once

struct RunContext;

// With HDRINEMPTYBBS the area gets a FILES.BBS holding only its header (not in debug mode, not
// for a list that could not be read). Otherwise a list that could not be opened (missing, or
// there but unreadable) is reported in the log and marked "ERR" on the area's screen row; the
// list itself is left as it is. The area is the run's.
void ApplyEmptyAreaRule(RunContext& run);
