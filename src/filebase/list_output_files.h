// The files of the output lists: creating a list's file (the HTML head, the header files, the
// title), the parts of DYNAMIC lists and of lists split per area with their names and titles
// from the {ATag}, {Num} and {GTag} macros, the pages of lists that are sent as messages, and
// every write and close of a list's file.
//
// A list is written under a temporary name beside its file and takes the file's place in one
// rename when it is closed whole: until then the old list stays as it was, for good when a
// write fails or the run is killed. A write or close that fails is logged '!' with the file
// and the error, the old list stays, OutputWriteFailed() is set, and the list
// takes no further writes in this run.
//
// A part that is not being written can give back its descriptor (ParkListFile); the next
// write reopens its temporary file for appending, so hundreds of parts never hold hundreds of
// descriptors.
//
// What the run keeps of its lists' files besides their records (ListFilesState) is the run's:
// it is handed to every function here that writes, closes or splits a list.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/setting_records.h"
#include "platform/atomic_replace.h"

struct AreaContext;
struct DivisionRec;
struct ListDefState;
struct ListRec;
struct RunContext;
struct Settings;
struct TemplateContext;
struct TemplateRec;

// What the run keeps of one list besides its record.
struct ListFileState {
  ListFileState();
  ~ListFileState();
  ListFileState(const ListFileState&) = delete;
  ListFileState& operator=(const ListFileState&) = delete;

  // The list's replacement while it is written: a temporary file beside the list.
  std::unique_ptr<AtomicReplace> replace;
  // A write or close failed: the old list stays. Shared with the list's commits still
  // pending, which set it when they cannot put the list in place, whenever they complete.
  std::shared_ptr<bool> failed;
  bool erase_pending = false;  // an ANNOUNCE list whose old file goes unless a new one comes
  ListRec* source = nullptr;   // the DYNAMIC list a part was made from
};

// What the run keeps of its lists' files: each list's replacement and flags, and the parts of
// each DYNAMIC list by part number. Its end removes the temporary files of replacements still
// open (a run that ends while it writes leaves its old lists as they were); commits handed to
// the commit queue are the queue's and outlive it.
struct ListFilesState {
  std::unordered_map<const ListRec*, ListFileState> lists;
  std::unordered_map<const ListRec*, std::map<int32_t, ListRec*>> parts;
  // The directories in which a list's temporary file was made in this run.
  MadeTemporaries made;
};

// --- Creating a list's file ---------------------------------------------------------------

// Opens the list's file (nothing when the list is open): '%' "Creating filelist " + name, the
// missing directories (55 when they cannot be made), the temporary file (a run-time error with
// the error number when it cannot be made), the HTML head of an HTMLFORMAT list (WriteHtmlHead
// of html_head.h), the LISTHEADERFILE files and the LISTTITLE body (context 11); the list is
// open afterwards. The title is written in the run's context for this list, with its
// HTMLFORMAT.
// With `erase_only` (ANNOUNCE lists at the start of the run) nothing is done now: the old file
// is removed at the end of the run when no new one was written (ClosePendingAnnounceLists).
// Once a list is made, the configuration's disposal completes the commits of the lists handed
// to the commit queue: at the run's end, or in the exit step of a run that ended while it
// worked, where their failures are logged after the error the run ended with.
// With `finished_at_end` (an index page, which is held at once and closed only by
// CloseListFilesTogether) the temporary file is made only at that close, with the page's
// bytes complete, where a list of this run already made one in its folder and the page's name
// is plain (MadeTemporaries): what it is given meanwhile waits in memory.
void CreateListFile(ListFilesState& files, ListRec& list, bool erase_only,
                    const RunContext& run, bool finished_at_end = false);

// --- Names and titles of parts ------------------------------------------------------------

// The template with its first {ATag} replaced by the tag of the area of `where` (removed when
// it names none), every {Num} by `number` when above 0 else by `fallback`, every {GTag} by the
// tag of its division (depth 0) or by TakeTagParts(tag + ".", depth). The macros are found
// without regard to case (names are stored upper-cased).
std::string ExpandPartFileName(const AreaContext& where, int32_t number, std::string_view templ,
                               int32_t fallback, int depth);
// The text of `tag` before the place reached by walking `count` times to the next '.' (a
// missing '.' leaves the place); empty when no '.' was passed.
std::string TakeTagParts(std::string_view tag, int count);

// --- Parts ----------------------------------------------------------------------------------

// A list split per area (SINGLEAREALIST, part counter 0 or more): named and titled for the
// area of `where` and made an ordinary closed list for it; returns the list. A DYNAMIC list
// split per division: the part numbered part number + 1, found again when its file was never
// made (its FILTER, name and title made anew for the division of `where`) or else made as a
// copy of the list, linked into the chain of `lists` behind the list's other parts; returns
// the part.
ListRec* StartListPart(ListFilesState& files, ListDefState& lists, ListRec& list,
                       const AreaContext& where);
// A copy of a list's definition for a part or a page made from it: everything the list
// defines but its FILTER, nothing of what a written list keeps (file, pages, statistics).
std::unique_ptr<ListRec> CopyListDefinition(const ListRec& list);
// Advances the running number after a part's file was created: the part counter of a list
// split per area, else the part number of the list a part was made from.
void NextListPartNumber(const ListFilesState& files, ListRec& list);
// Releases a list split per area after its area: name, title and statistics freed, DYNAMIC
// again.
void CloseListPart(ListRec& list);
// The DYNAMIC list a part was made from (nullptr for any other list).
ListRec* PartSourceList(const ListFilesState& files, const ListRec& list);

// --- Pages ----------------------------------------------------------------------------------

// The page check of a list that is sent as messages (not HTML, CREATEPKT destinations): a new
// page of the text written since the last cut when it reaches MAXMSGSIZE, or always with
// `force`. The largest page grows with it.
void CutListPage(ListFilesState& files, ListRec& list, bool force, const Settings& settings);

// --- Writing --------------------------------------------------------------------------------

// Whether the list can take writes now: open, not failed; a parked file is reopened.
bool ListWritable(ListFilesState& files, ListRec& list);
// Checks the result of a write to the list (a byte count or minus an error): a failure is
// logged, marks the list failed and sets OutputWriteFailed(). True on success.
bool CheckListWrite(ListFilesState& files, ListRec& list, int64_t result);
// A template part (0 the body, 2 the entry line) written to the list in `ctx`, checked.
bool WriteListTemplate(ListFilesState& files, ListRec& list, const TemplateRec* templ,
                       uint8_t context, int part, const TemplateContext& ctx);
// A line and CR LF written to the list, checked.
bool WriteListLine(ListFilesState& files, ListRec& list, std::string_view text);
// The files of a LISTHEADERFILE or LISTFOOTERFILE list appended in order, checked; a file that
// cannot be read adds nothing.
bool AppendListFiles(ListFilesState& files, ListRec& list, const StringList& names);
// Whether a write to the list has failed in this run.
bool ListWriteFailed(const ListFilesState& files, const ListRec& list);

// Closes the list's file and hands it to the commit queue, which puts it in the place of the
// list (one rename) once it is on the disk. A list that failed keeps its old file and loses the
// temporary one. A list sent as packets is in place on return. True unless the list failed.
bool CloseListFile(ListFilesState& files, ListRec& list);
// Closes the files of many lists that only the run makes (the pages of an index list) and
// puts them in place together: one flush of the file system that holds them in place of one
// per file, then each renamed over its list in the order given, after every commit pending
// before them. A list that failed, or whose flush or rename fails, keeps its old file and is
// logged as CloseListFile logs it. Every list is in place (or failed) on return.
void CloseListFilesTogether(ListFilesState& files, const std::vector<ListRec*>& lists);
// Gives back the descriptor of an open list; its next write reopens it for appending.
void ParkListFile(ListFilesState& files, ListRec& list);
// Gives back the descriptor of an open list that is finished only at the end of the run (an
// index page): what it was written and is written next waits in memory, and the file is opened
// once more (or made, when its making was deferred: CreateListFile) only to take it all when it
// is closed (CloseListFilesTogether). A list sent as packets is parked instead.
void HoldListFile(ListFilesState& files, ListRec& list);

// ANNOUNCE lists that got no new file in this run lose their old one (end of the run).
void ClosePendingAnnounceLists(ListFilesState& files, const ListDefState& lists);

// Forgets what the run keeps of its lists once every pending commit is in place (the
// temporary files of replacements still open are removed): the run's end, as it releases the
// configuration.
void ReleaseListFiles(ListFilesState& files);

// Starts a part of every DYNAMIC list that has none open (at a division's first processed area).
void StartDivisionParts(ListFilesState& files, ListDefState& lists, const AreaContext& where);
