/*
 * Decides whether a file name fits a DOS mask. MatchDosWildcard settles the special endings by
 * trimming the mask, then leaves the character comparison to Glob.
 */
#include "platform/dos_wildcard.h"

#include <cstddef>

namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Glob match with '*' and '?', case-blind; iterative with one backtrack point.
bool Glob(std::string_view mask, std::string_view name) {
  std::size_t m = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      star = m++;
      mark = n;
    } else if (m < mask.size() && (mask[m] == '?' || Upper(mask[m]) == Upper(name[n]))) {
      ++m;
      ++n;
    } else if (star != std::string_view::npos) {
      // The last '*' takes one more character and the rest of the mask starts over: "*AB" on "AAB"
      // fails at the second A, then matches from there.
      m = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace

bool HasDosWildcards(std::string_view mask) {
  return mask.find_first_of("*?") != std::string_view::npos;
}

bool MatchDosWildcard(std::string_view mask, std::string_view name) {
  if (name.empty()) return false;
  // The masks of a whole directory take every name, without a walk through it.
  if (mask == "*.*" || mask == "*") return true;
  bool name_has_dot = name.find('.') != std::string_view::npos;
  if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*" && !name_has_dot) {
    return Glob(mask.substr(0, mask.size() - 2), name);
  }
  // "*." becomes "*" for names without a dot; a mask ending in two dots goes to the plain match.
  if (!mask.empty() && mask.back() == '.' && (mask.size() < 2 || mask[mask.size() - 2] != '.')) {
    return !name_has_dot && Glob(mask.substr(0, mask.size() - 1), name);
  }
  return Glob(mask, name);
}
