// The rewrite of an area's FILES.BBS: the long-description pass, the totals of the files that
// stay, the new list written as FILES.B$$ (with the moves and erases of the move rule on the
// way and the descriptions written to the files' extended attributes) and put in the place of
// FILES.BBS; and the header-only list of an empty area.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct FileEntryRec;
struct RunContext;

// What the totals pass leaves for the writers of the area's FILES.BBS-type outputs (the
// rewrite, the ftp index, the per-area HTML list), in the run's context (RunContext::bbs_pass)
// until the next area's pass.
struct BbsTotalsPass {
  std::vector<FileEntryRec*> order;          // FILES.BBS order (NOSORT for FILES.BBS) or name order
  const FileEntryRec* last_file = nullptr;   // the last file line with a size above 0
  uint32_t file_lines = 0;                   // file lines with a size above 0, for the progress
};

// The text of an entry's line without the path written in front of its name.
std::string LineWithoutPath(const std::string& text);

// The FILES.BBS path with the extension B$$.
std::string RewriteTempPath(std::string_view files_bbs_path);

// Joins each file's description into one line of the area's long-description length.
void LongDescriptionPass(const RunContext& run);
// Finds the entries whose file a stopped run moved (MOVEOLDFILE) before it rewrote this list:
// the file is gone from the download directory while an old file of its name stands at the
// target. Each gets that file's size and date, as the stopped run saw it, so the lists show it
// as one whole run does, and the rewrite finishes its move (the line goes to the target's
// list unless an entry of the name stands there already, or takes the ADDMOVEPATH path). They
// are kept in the run's interrupted_moves until the next area's search.
void FindInterruptedMoves(RunContext& run);
// AreaBbsTotals and the last file of the area's FILES.BBS.
void WriteBbsTotals(RunContext& run);
// Writes FILES.B$$ and puts it in the place of FILES.BBS (see the unit's description), for the
// run's area; counts the files moved and erased in the run's `rewrite_totals`.
void RewriteFilesBbs(RunContext& run);
// Ends the run with its code when a FILES.BBS replacement completed so far could not be put in
// place; with `wait`, every pending replacement is completed first (the commit queue).
void SettleFilesBbsCommits(bool wait);
// At the end of a run that ends early: completes every pending replacement; one that could not
// be put in place is logged (the run ends with the code it has).
void CompletePendingCommits();
// The empty-area rule's list: a FILES.BBS holding only the area's header, for HDRINEMPTYBBS.
// Returns true when it applies (the open result then counts as cleared).
bool WriteHeaderOnlyFilesBbs(const RunContext& run);
