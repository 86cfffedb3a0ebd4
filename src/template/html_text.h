// Texts for HTML output: entity escaping and the mapping of paths to URLs.
#pragma once

#include <string>
#include <string_view>

#include "foundation/config_records.h"

// The entity of a character that HTML output escapes, or nullptr.
const char* HtmlEntityOf(char c);

// Every character of the entity map replaced by its entity (whatever the output).
std::string EscapeHtmlEntities(std::string_view text);

// For each pair in list order, every occurrence of "from" (compared without regard to case)
// becomes "to", from left to right; the search goes on behind each inserted text, so a "to"
// that holds its "from" is never replaced again.
void ReplaceTextPairs(std::string& text, const StringPairList& pairs);

// Under HtmlOutput every character of the entity map becomes its entity (cut at 255
// characters); otherwise the text is returned unchanged.
std::string HtmlEscapeText(std::string_view text);

// A file name for HTML output: under HtmlOutput the characters of the entity map and the
// apostrophe become entities, since names stand in attribute values (href='@FILENAME') as well
// as in text; otherwise the name is returned unchanged.
std::string HtmlEscapeName(std::string_view name);

// Under HtmlOutput the pairs of FTPMAPPATH (kind "FTP") or HTTPMAPPATH (any other kind) are
// applied in list order: every occurrence of "from" (compared without regard to case) becomes
// "to", the search going on behind the inserted text; cut at 255. Unchanged without HtmlOutput.
std::string MapPathText(std::string_view text, std::string_view kind);
