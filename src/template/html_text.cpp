/*
 * Prepares text for HTML output by replacing special characters with entities and rewriting paths
 * through configured pairs. HtmlEntityOf holds the character table that both escaping routes
 * consult. The functions taking an `html` flag return a plain copy when it is false, so callers
 * can use them for either kind of output.
 */
#include "template/html_text.h"

#include "foundation/settings.h"
#include "foundation/short_text.h"
#include "foundation/text_search.h"

const char* HtmlEntityOf(char c) {
  // Without the cast, a signed char would make the codes from 81h up negative and they would match
  // no case.
  switch (static_cast<unsigned char>(c)) {
    case 0x22: return "&quot;";
    case 0x26: return "&amp;";
    case 0x3C: return "&lt;";
    case 0x3E: return "&gt;";
    case 0x81: return "&uuml;";
    case 0x84: return "&auml;";
    case 0x8E: return "&Auml;";
    case 0x94: return "&ouml;";
    case 0x99: return "&Ouml;";
    case 0x9A: return "&Uuml;";
    case 0xE1: return "&szlig;";
    default: return nullptr;
  }
}

std::string EscapeHtmlEntities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (const char* entity = HtmlEntityOf(c))
      out += entity;
    else
      out += c;
  }
  return out;
}

void ReplaceTextPairs(std::string& text, const StringPairList& pairs) {
  for (const StringPairRec& pair : pairs) {
    if (pair.from.empty()) continue;
    std::size_t from = 0;
    while (from < text.size()) {
      const int at = IndexOfTextNoCase(std::string_view(text).substr(from), pair.from);
      if (at < 0) break;
      // `at` counts from the start of the searched tail, so `from` is added back.
      const std::size_t place = from + static_cast<std::size_t>(at);
      text.replace(place, pair.from.size(), pair.to);
      // With "a" becoming "aa", "aba" turns into "aaba", and the search resumes at offset 2 and
      // ends with "aabaa".
      from = place + pair.to.size();
    }
  }
}

std::string HtmlEscapeText(std::string_view text, bool html) {
  if (!html) return std::string(text);
  std::string out = EscapeHtmlEntities(text);
  // The cut follows the escaping, so the limit counts entity characters: one "&" uses five.
  CutTextInPlace(out);
  return out;
}

void AppendHtmlEscapedName(std::string& out, std::string_view name) {
  for (char c : name) {
    if (c == '\'') out += "&#39;";
    else if (const char* entity = HtmlEntityOf(c)) out += entity;
    else out += c;
  }
}

std::string HtmlEscapeName(std::string_view name, bool html) {
  if (!html) return std::string(name);
  std::string out;
  out.reserve(name.size());
  AppendHtmlEscapedName(out, name);
  return out;
}

std::string MapPathText(std::string_view text, std::string_view kind, bool html,
                        const Settings& settings) {
  std::string out(text);
  if (!html) return out;
  const StringPairList& pairs =
      kind == "FTP" ? settings.ftp_map_path_list : settings.http_map_path_list;
  ReplaceTextPairs(out, pairs);
  CutTextInPlace(out);
  return out;
}
