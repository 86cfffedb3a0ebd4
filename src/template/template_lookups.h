// Per-area look-ups in selection lists: the template, long-description length, offline rule
// and free-download flags that apply to an area (and file).
//
// Each look-up takes the plain items that select the area in list order; every matching NOT
// item cancels one of them, and the plain item that is left decides.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/setting_records.h"

struct AreaContext;
struct AreaRec;
struct DivisionRec;
struct Settings;

// The deciding item of the list for the area, division and file name, or nullptr when the list
// does not select them. With `skip_list_option`, items whose option bit 0 is set (REMOVEOFFLINE
// ... LIST) are left out, plain and NOT alike.
const SelectionItemRec* DecidingSelectionItem(const SelectionList& list, const AreaRec* area,
                                              const DivisionRec* division,
                                              std::string_view file_name = {},
                                              bool skip_list_option = false);

// The template of the deciding item for the area and division, or nullptr.
const TemplateRec* SelectTemplateForArea(const SelectionList& list, const AreaContext& where);
// CREATELONGDESC: the length of the deciding item for the area, or 0.
uint16_t GetLongDescLength(const Settings& settings, const AreaContext& where);
// REMOVEOFFLINE selects the area; for FILES.BBS-type output (for_bbs) items with LIST are ignored.
bool IsRemoveOfflineArea(const Settings& settings, const AreaRec* area,
                         const DivisionRec* division, bool for_bbs);
// FREEDOWNLOAD for the area, division and file name: "/t ", "/b " or "/tb "; empty when the
// list does not select them.
std::string FreeDownloadFlagText(const Settings& settings, const AreaRec* area,
                                 const DivisionRec* division, std::string_view file_name);
