// What the per-area outputs beside FILES.BBS (OK files, ftp index files, per-area HTML lists)
// share: how a failed write is reported, where a file that goes with ADDMOVEPATH lies now, and
// which directories belong to the file base.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

struct AreaContext;
struct AreaFileState;
struct FileEntryRec;
struct ProgramPlace;
struct SelectionItemRec;
struct Settings;

// A write or close of the output file failed: '!' names the file and the error, and the run
// will end with the disk-write code. The caller keeps the old file.
void ReportOutputWriteFailure(std::string_view path, int rc);
// True once a list, part, OK file, ftp index or per-area HTML list of this process could not be
// written whole: its old file stayed, the failure was logged, and the run ends with
// ExitCode::kDiskWrite. Kept for the process, not in the run's context: the commit queue reports
// a replacement it could not complete when it gets to it, which may be in the exit step, after
// the run's context is gone.
bool& OutputWriteFailed();

// The MOVEOLDFILE item when the entry goes with an ADDMOVEPATH target (it stays listed here with
// its new path), else nullptr. for_list: the move rule in list mode, else FILES.BBS mode.
const SelectionItemRec* AddMovePathItem(const Settings& settings, const AreaContext& where,
                                        const FileEntryRec& entry, bool for_list);
// The directory such an entry is moved to: the item's target and the sub-path of the area's
// download directory, upper case, in the form its FILES.BBS line names it (MovePathInList, from
// the program's directory of `settings`).
std::string AddMovePathDirectory(const Settings& settings, const AreaContext& where,
                                 const SelectionItemRec& item);

// The identity (DirIdentity) of a directory named relative to the program's directory `place`
// (as MovePathInList reads it) or from the root: a relative spelling and the full one that a
// rewritten FILES.BBS line gives the same directory are one identity.
std::string PlacedDirIdentity(const ProgramPlace& place, std::string_view directory);

// The directories of the file base a run has learnt: its roots, gathered at the first question,
// and the answers given. A new one learns them anew.
struct FileBaseDirectories {
  bool built = false;
  std::unordered_set<std::string> roots;          // identities of the roots
  std::unordered_map<std::string, bool> answers;  // identities asked before
};

// True when the directory lies in the file base: it is the download directory of an area of
// `areas` (the area file's) or a MOVEOLDFILE target of the settings, or lies below one (compared
// as PlacedDirIdentity, from the program's directory of the settings). A directory written with
// "." or ".." components never counts. The roots and the answer are kept in `dirs`.
bool IsFileBaseDirectory(FileBaseDirectories& dirs, const Settings& settings,
                         const AreaFileState& areas, std::string_view directory);

