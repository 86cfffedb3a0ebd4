// Output list definitions: FILELIST blocks of the configuration into ListRec records.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/list_records.h"
#include "foundation/setting_records.h"

struct ConfigReaderState;

// Creates a list record from the header's type word and file name, appended to `chain` (a chain
// of the reader's output lists);
// nullptr for a DUPE list that is skipped (without `dupe_check_requested`, or a second one:
// the reader then passes over its block).
// Ends the run with 240 for an unknown type word.
ListRec* CreateListRec(ConfigReaderState& reader, std::vector<std::unique_ptr<ListRec>>& chain,
                       const std::string& type_word, const std::string& file_name, bool index_list,
                       bool dupe_check_requested);
PktDestRec& CreatePktDestRec(ListRec& list, const std::string& origin,
                             const std::string& destination, const std::string& area_tag);
FtnAddress ParseFtnAddress(const std::string& text);
uint16_t ReadAddressNumber(const std::string& text, std::size_t& pos);
void AddArchiveTarget(ListRec& list, const std::string& file_name, const std::string& second_word);
// Parses a selection at the reader's position and appends it to the filter.
void AddFilterItem(ConfigReaderState& reader, SelectionList& filter);

// The sub-keywords of a FILELIST block and the type words of its header (the manual page is
// checked against them).
std::vector<std::string_view> FileListKeywordWords();
std::vector<std::string_view> FileListTypeWords();

// Frees what each list owns (filter, templates, header and footer files, packet destinations,
// statistics); the list records themselves stay (the end of the main run, with the
// configuration's disposal).
void DisposeListOwnedData(ListDefState& defs);
