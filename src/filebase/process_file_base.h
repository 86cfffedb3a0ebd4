// The main run: set-up, then the walk over the divisions and their areas.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct DivisionRec;
struct AreaRec;
struct ListRec;

// The whole main run; returns after the end of the run. Failures end the run (RunHalt).
// `send_list_packet` sends a list with CREATEPKT destinations as FTN messages once it is in its
// place (the program's packet writer); with none, no list goes out as packets.
void ProcessFileBase(void (*send_list_packet)(ListRec& list));

// Closes the current area's description store and removes its file (the end of an area, and
// every ending of the run while an area is at work).
void RemoveDescStore();

// Links the default division (areas outside any division) into the division list: alone,
// in front with `at_front`, else behind the last division; gives it depth 0 and empty sets.
void LinkDefaultDivision(bool at_front);

// The area's list file: its FILELIST, else its download directory + "FILES.BBS".
std::string FilesBbsPathOf(const AreaRec& area);

// The area's row on the main window: the bracketed full tag padded to `name_width`, the
// directory of the list file, cut to 62 characters, a highlight toggle and a blank, then dots
// up to 72 characters.
std::string BuildAreaScreenLine(std::string_view full_tag, uint16_t name_width,
                                std::string_view files_bbs_path);

// The bits of the depths `from` to `to` (both included); empty when `from` > `to`.
uint32_t DepthBits(int from, int to);
