// Texts for HTML output: entity escaping and the mapping of paths to URLs.
#pragma once

#include <string>
#include <string_view>

#include "foundation/setting_records.h"

struct Settings;

// The entity of a character that HTML output escapes, or nullptr.
const char* HtmlEntityOf(char c);

// Every character of the entity map replaced by its entity (whatever the output).
std::string EscapeHtmlEntities(std::string_view text);

// For each pair in list order, every occurrence of "from" (compared without regard to case)
// becomes "to", from left to right; the search goes on behind each inserted text, so a "to"
// that holds its "from" is never replaced again.
void ReplaceTextPairs(std::string& text, const StringPairList& pairs);

// For HTML output (html) every character of the entity map becomes its entity (cut at 255
// characters); otherwise the text is returned unchanged.
std::string HtmlEscapeText(std::string_view text, bool html);

// A file name for HTML output: when html, the characters of the entity map and the
// apostrophe become entities, since names stand in attribute values (href='@FILENAME') as well
// as in text; otherwise the name is returned unchanged.
std::string HtmlEscapeName(std::string_view name, bool html);
// HtmlEscapeName's HTML form appended to `out`.
void AppendHtmlEscapedName(std::string& out, std::string_view name);

// For HTML output the pairs of the settings' FTPMAPPATH (kind "FTP") or HTTPMAPPATH (any other kind) are
// applied in list order: every occurrence of "from" (compared without regard to case) becomes
// "to", the search going on behind the inserted text; cut at 255. Unchanged otherwise.
std::string MapPathText(std::string_view text, std::string_view kind, bool html,
                        const Settings& settings);
