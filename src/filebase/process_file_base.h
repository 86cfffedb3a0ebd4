// The main run: set-up, then the walk over the divisions and their areas.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "filebase/run_context.h"

struct AreaFileState;
struct DupeCheckState;
struct ListDefState;
struct DivisionRec;
struct AreaRec;

// The whole main run with the settings the configuration and the command line gave and what
// the configuration built beside them (`config_output`: the lists it writes, the OK files, the
// dupe work file), over the divisions and areas the area file's reader built in `areas` (the
// run starts at the place the reader left current and links the default division in); returns
// the run's state (its clock and counters) after the end of the run. Failures end the run
// (RunHalt). `calls` are the program's routines the run calls above the file base (the packet
// writer, the description import, the EXECUTE commands, the list archiver); one left empty does
// what RunContext's ProgramCalls says.
FileBaseRunState ProcessFileBase(const Settings& settings, ConfigOutput& config_output,
                                 AreaFileState& areas,
                                 const ProgramCalls& calls);

// The run's duplicate check as the command line and the lists allow it: its buffer taken for
// the configured mode, or '!' (on the screen too) "Can't create TABULON.DUP" when the work file
// could not be made, or "No Dupelist defined" with the check switched off.
void SetUpDupeCheck(const Settings& cfg, const ListDefState& lists, DupeCheckState& dupes);

// Closes the current area's description store and removes its file (the end of an area, and
// every ending of the run while an area is at work).
void RemoveDescStore();

// Links the default division of `areas` (areas outside any division) into their division list:
// alone, in front with `at_front`, else behind the last division; gives it depth 0 and empty
// sets.
void LinkDefaultDivision(AreaFileState& areas, bool at_front);

// The area's list file: its FILELIST, else its download directory + "FILES.BBS".
std::string FilesBbsPathOf(const AreaRec& area);

// The area's row on the main window: the bracketed full tag padded to `name_width`, the
// directory of the list file, cut to 62 characters, a highlight toggle and a blank, then dots
// up to 72 characters.
std::string BuildAreaScreenLine(std::string_view full_tag, uint16_t name_width,
                                std::string_view files_bbs_path);

// The bits of the depths `from` to `to` (both included); empty when `from` > `to`.
uint32_t DepthBits(int from, int to);
