// The output lists of the run: what each list takes from an area and writes for it (the
// selection per list type, the statistics, the duplicate and announce checks, group titles,
// area headers and footers, entries), and at the end of the run the closing of every list
// (index lists, the dupe list, area reports, footers, the last page, the packet).
#pragma once

#include <cstdint>

struct RunContext;
struct SharedEntryLayouts;

// Every list of the chain, in chain order, for the run's area. The lists set the part numbers
// of `run` as they write. An entry laid out alike for several outputs of the area is laid out
// once and kept in `shared` (whose forms may count outputs that come later, such as the area's
// HTML page).
void WriteOutputLists(RunContext& run, SharedEntryLayouts& shared);

// The open lists at the end of the run: the open lists of the used index slots and the open
// lists of the chain that are not DYNAMIC.
uint32_t CountOpenLists();
// Finishes and closes the index lists and every open list of the chain: the dupe list, the
// area reports, the footer files and the closing line, the last page; a list with CREATEPKT
// destinations that is in its place goes to the run's `calls.send_list_packet` (with the run's
// `packets`) outside debug mode.
// ANNOUNCE lists that got no new file lose their old one. `closed` counts up against
// `open_count` for the progress. The dupe list and the area reports leave the run's place at
// the last line they wrote.
void CloseOutputLists(uint32_t& closed, uint32_t open_count, RunContext& run);
