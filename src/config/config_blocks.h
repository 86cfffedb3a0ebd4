// The block keywords of the configuration: FILELIST, ARCHIVER and OKFILE.
//
// The configuration reader opens and closes the blocks and hands every statement inside a
// block to its unit. The block units own their records; the reader only keeps the flags of
// which block is open (ConfigReaderState).
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct ConfigReaderState;
struct ListDefState;
struct Settings;

// Each Begin* reads the rest of the block's header line from reader.pos on, into the
// settings being filled, where ARCHIVER appends to cfg.archiver_list, or the reader's
// output, reader.output, for FILELIST and OKFILE. FILELIST skips a DUPE list without
// cfg.dupe_check_requested.
void BeginFileListBlock(ConfigReaderState& reader, const Settings& cfg);
void BeginArchiverBlock(ConfigReaderState& reader, Settings& cfg);
void BeginOkFileBlock(ConfigReaderState& reader);
// Each Handle* takes one sub-keyword (upper case) and its arguments from reader.pos on;
// false when the word is not one of the block's sub-keywords.
bool HandleFileListKeyword(ConfigReaderState& reader, const std::string& word);
bool HandleArchiverKeyword(ConfigReaderState& reader, const std::string& word);
bool HandleOkFileKeyword(ConfigReaderState& reader, const std::string& word);
// The sub-keywords of the ARCHIVER and OKFILE blocks (the manual page is checked against them).
std::vector<std::string_view> ArchiverKeywordWords();
std::vector<std::string_view> OkFileKeywordWords();
// END FILELIST, END ARCHIVER, END OKFILE.
void EndFileListBlock(ConfigReaderState& reader);
void EndArchiverBlock(ConfigReaderState& reader);
void EndOkFileBlock(ConfigReaderState& reader);
// True when at least one list (an ordinary or an INDEX list) has been defined.
bool AnyFileListDefined(const ListDefState& defs);
