// The area list reader: turns the current area's FILES.BBS (or the .COMMENTS extended
// attributes of its files) into entries in file order and in name order, checks them against
// the directory, keeps their texts in the description store and adds orphan files.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/dos_files.h"

struct FileEntryRec;
struct RunContext;

// The most of an entry's text that the lists show (FILES.BBS keeps a longer one whole).
constexpr uint32_t kMaxEntryText = 8191;

// Reads and checks the list of the run's area (the area and division of `ctx`; the FILES.BBS
// path in the run's state, files_bbs_path) into the run's `area_lists`; counts what it read in
// the run's `read_totals`.
void ReadAreaList(RunContext& ctx);

// Writes an entry's text (the caller has read it into `text`): CR LF is added when the text
// does not end with a line break; with `comment_dashes` (comment runs in output lists) the
// leading '-' of the first lines becomes a blank. Returns the length written.
uint32_t WriteRawEntry(DosFile& file, const FileEntryRec& entry, std::string& text,
                       bool comment_dashes);

// What the lists show of an entry's text: its first kMaxEntryText bytes.
std::string ListedEntryText(const FileEntryRec& entry);
// The same, read into `text` (which keeps its room from one entry to the next).
void ListedEntryTextInto(const FileEntryRec& entry, std::string& text);

// Takes the directory off a list line's name and returns it: the area's download directory
// `download` when the name has none, a relative directory below it.
std::string SplitEntryPath(const std::string& download, std::string& name);

// The upper-case name and extension of a path, without directory; the extension (without its
// dot) in `ext`.
std::string SplitBaseName(std::string_view path, std::string& ext);
