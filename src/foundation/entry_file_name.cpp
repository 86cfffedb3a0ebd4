#include "foundation/entry_file_name.h"

#include "foundation/dos_files.h"
#include "foundation/line_breaks.h"
#include "foundation/text_search.h"

namespace {

constexpr std::size_t kTokenLimit = 128;
// Not allowed in directory pieces, and (wildcards apart) not in names and extensions.
constexpr std::string_view kBadDirChars = "<>|:/\\*?\"";
constexpr std::string_view kBadNameChars = "<>|:/\\\"";

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// A TAB separates and indents like a blank.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int ParseEntryFileName(std::string_view rest, std::string& name, bool& non_entry) {
  name.clear();
  if (rest.empty()) return 0;
  char first = rest[0];
  if (first == '-' || first == '\r' || first == '\n' || (IsBlank(first) && non_entry)) {
    non_entry = true;
    return 1;
  }
  non_entry = false;

  // The word: up to a blank or the line break (only the line break when the line begins with
  // a blank), never beyond 128 characters.
  std::string_view token = rest.substr(0, rest.size() < kTokenLimit ? rest.size() : kTokenLimit);
  token = token.substr(0, static_cast<std::size_t>(LengthToLineBreak(token)));
  if (!IsBlank(first)) {
    std::size_t end = 0;
    while (end < token.size() && !IsBlank(token[end])) ++end;
    token = token.substr(0, end);
  }
  if (token.empty()) return 0;

  // Drive.
  std::size_t colon = token.find(':');
  std::string_view path = token;
  if (colon == 0) return 0;
  if (colon == 1) {
    if (!IsLetter(token[0])) return 0;
    path.remove_prefix(2);
  }

  // Directory pieces; '/' separates them as '\' does.
  std::size_t separator;
  while ((separator = path.find_first_of("\\/")) != std::string_view::npos) {
    if (!HasOnlyValidChars(path.substr(0, separator), kBadDirChars)) return 0;
    path.remove_prefix(separator + 1);
  }

  // Name and extension, split at the last dot.
  std::size_t dot = path.rfind('.');
  std::string_view base = path.substr(0, dot == std::string_view::npos ? path.size() : dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
  if (!HasOnlyValidChars(base, kBadNameChars) || !HasOnlyValidChars(ext, kBadNameChars)) return 0;

  name = UpperCaseStr(token);
  for (char& c : name)
    if (c == '/') c = '\\';
  return base.size() > 8 || ext.size() > 3 ? -1 : 1;
}
