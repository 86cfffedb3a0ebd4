// The top-level keywords of TABULON.CFG and the record builders they use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/selection_matching.h"
#include "foundation/setting_records.h"

struct DosFile;
struct ConfigReaderState;
struct Settings;

// Handles one top-level keyword (upper case) with its arguments from reader.pos on, into
// `cfg` (the blocks and DUPECHECK's work file TABULON.DUP into reader.output); false when the word is no top-level keyword. INCLUDE is handled by the reader itself.
bool HandleTopLevelKeyword(ConfigReaderState& reader, const std::string& word, Settings& cfg);
// The words HandleTopLevelKeyword takes, in the order in which they are compared (the manual
// page is checked against them).
std::vector<std::string_view> TopLevelKeywordWords();

// Builders.
// The item of a parsed selection (a NOT item when it began with NOT).
SelectionItemRec& AddSelectionItem(SelectionList& list, const ParsedSelection& sel);
void AddStringItem(StringList& list, const std::string& text, uint16_t value);
void AddStringPair(StringPairList& list, const std::string& from, const std::string& to);
void AddUserLevel(UserLevelList& list, const ParsedSelection& sel, const std::string& level,
                  const std::string& text);
void ParseFlagChars(FlagCharList& list, const std::string& text);
// "" or BOTH 0, LIST 1, BBS 2; any other word ends the run with 240.
int ParseNoSortTarget(const std::string& word);
// Compiles the template file at once and appends the item. A missing file ends the run with
// 240 ("Templatefile <name> not found!"); a file that cannot be read with LoadTemplate's code.
SelectionItemRec& AddTemplateSelection(SelectionList& list, const ParsedSelection& sel,
                                       const std::string& file, bool colour_groups);

// Reads a selection argument from the current line: 233 without a valid type word, 232 for
// FILE where it is not allowed, 231 without a value.
ParsedSelection ReadSelectionArgument(ConfigReaderState& reader, bool allow_file);
