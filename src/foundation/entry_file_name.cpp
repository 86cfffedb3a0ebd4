#include "foundation/entry_file_name.h"

#include <array>

#include "foundation/line_breaks.h"
#include "foundation/text_search.h"

namespace {

constexpr std::size_t kTokenLimit = 128;
// Not allowed in directory pieces, and (wildcards apart) not in names and extensions.
constexpr std::string_view kBadDirChars = "<>|:/\\*?\"";
constexpr std::string_view kBadNameChars = "<>|:/\\\"";

// The bytes a part may not hold: every byte up to the blank, and those of `forbidden`. Looked up
// by value: every line of every FILES.BBS passes here.
using ByteSet = std::array<bool, 256>;
constexpr ByteSet BadBytes(std::string_view forbidden) {
  ByteSet bad{};
  for (std::size_t u = 0; u <= 0x20; ++u) bad[u] = true;
  for (char c : forbidden) bad[static_cast<unsigned char>(c)] = true;
  return bad;
}
constexpr ByteSet kBadDirBytes = BadBytes(kBadDirChars);
constexpr ByteSet kBadNameBytes = BadBytes(kBadNameChars);

// As HasOnlyValidChars(text, forbidden) with the set made of `forbidden`.
bool HasOnlyAllowed(std::string_view text, const ByteSet& bad) {
  for (char c : text)
    if (bad[static_cast<unsigned char>(c)]) return false;
  return true;
}

// The first '\' or '/'; npos when there is none.
std::size_t FirstSeparator(std::string_view path) {
  for (std::size_t at = 0; at < path.size(); ++at)
    if (path[at] == '\\' || path[at] == '/') return at;
  return std::string_view::npos;
}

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
  while ((separator = FirstSeparator(path)) != std::string_view::npos) {
    if (!HasOnlyAllowed(path.substr(0, separator), kBadDirBytes)) return 0;
    path.remove_prefix(separator + 1);
  }

  // Name and extension, split at the last dot.
  std::size_t dot = path.rfind('.');
  std::string_view base = path.substr(0, dot == std::string_view::npos ? path.size() : dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
  if (!HasOnlyAllowed(base, kBadNameBytes) || !HasOnlyAllowed(ext, kBadNameBytes)) return 0;

  name = UpperCaseStr(token);
  for (char& c : name)
    if (c == '/') c = '\\';
  return base.size() > 8 || ext.size() > 3 ? -1 : 1;
}
