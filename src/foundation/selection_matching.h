// Selections of areas, groups and files, access levels and their display texts.
//
// A selection is an optional NOT, a type word (AREA, GROUP, FILE, AREAACS, GROUPACS) and a
// value. A list of selections selects when more of its plain items than of its NOT items
// match. Matching uses the system's own wildcard rules (MatchWildcard), not a glob.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/setting_records.h"

struct AreaRec;
struct DivisionRec;

struct ParsedSelection {
  uint8_t type = kSelectNone;
  std::string value;  // upper case; empty when the line held none
  bool negated = false;  // the selection began with NOT
};

// A missing area or division counts as empty tag, level and flags.

// Reads [NOT] type value from the 1-based position of the line; ends the run with 233 for a
// missing or unknown type word.
ParsedSelection ParseSelection(const std::string& line, int& pos);
// The selection value: one word, or a range written A..B, A .. B, A ..B or A.. B.
std::string ReadSelectionValue(const std::string& line, int& pos);

// The wildcard test; rewrites the pattern with the text's characters in the places of the
// wildcards. file_name_mode splits name and extension at the first dot.
bool MatchWildcard(std::string& pattern, std::string_view text, bool file_name_mode);
// MatchWildcard on a copy, or a LOW..HIGH range in plain mode.
bool MatchPattern(std::string_view pattern, std::string_view text, std::string_view prefix,
                  bool file_name_mode);
bool MatchAccessPattern(std::string_view pattern, std::string_view level,
                        std::string_view flags);
bool MatchFlagPattern(std::string_view flag_pattern, std::string_view flags);
std::string ExpandTagMacros(std::string_view value, const AreaRec* area,
                            const DivisionRec* division);
void SplitAtLastDot(std::string_view text, std::string& head, std::string& tail);

// Predicates of the selection walks.
using SelectionPredicate = bool (*)(uint8_t flags);
bool IsPlainSelection(uint8_t flags);
bool IsNegatedSelection(uint8_t flags);

// The test of one item; the cursor moves to the next item.
bool MatchSelectionItem(const SelectionList& list, std::size_t& cursor, const AreaRec* area,
                        const DivisionRec* division, std::string_view file_name,
                        SelectionPredicate predicate);
// The AUTOADDFILES test: the item's parameter mask matches the file and its selection holds.
bool MatchItemWithFileMask(const SelectionList& list, std::size_t& cursor,
                           const AreaRec* area, const DivisionRec* division,
                           std::string_view file_name, SelectionPredicate predicate);
// 0 when the list selects the area (more matching plain than NOT items), else 1.
int MatchSelectionList(const SelectionList& list, const AreaRec* area,
                       const DivisionRec* division, std::string_view file_name = {});
// The display text of an access level through the list (USERLEVEL).
std::string TranslateUserLevel(const UserLevelList& list, std::string_view level,
                               std::string_view flags, const AreaRec* area,
                               const DivisionRec* division);
// The division's tag, "." and the area's tag; the area's tag alone in the default division;
// empty without an area.
std::string GetAreaFullTag(const AreaRec* area, const DivisionRec* division);
// The order of file names: name parts first, then the extensions with their dots.
int CompareFileNames(std::string_view a, std::string_view b);
