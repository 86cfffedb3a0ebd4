/*
 * Decides whether an area, its division or a file name fits the configuration's selections, and
 * turns access levels into display texts. ParseSelection reads type, value and negation from a
 * line; the list walkers hand items to MatchTypeAndValue, which expands tag macros where the type
 * takes them and compares through MatchPattern and MatchWildcard. A wildcard match rewrites the
 * pattern with characters of the text and then tests for equality, so it needs a pattern that may
 * be changed. The walkers keep their place in cursors that only move forward.
 */
#include "foundation/selection_matching.h"

#include <algorithm>

#include "foundation/area_records.h"
#include "foundation/dotted_compare.h"
#include "foundation/run_halt.h"
#include "foundation/short_text.h"
#include "foundation/text_search.h"
#include "foundation/text_words.h"


namespace {

struct TypeWord {
  const char* word;
  uint8_t type;
};
constexpr TypeWord kTypeWords[] = {
    {"AREA", kSelectArea},       {"GROUP", kSelectGroup},       {"FILE", kSelectFile},
    {"AREAACS", kSelectAreaAcs}, {"GROUPACS", kSelectGroupAcs},
};

// The tag, level and flags of an area or a division; empty for a missing record.
struct TagAccess {
  // Views, not copies: valid only while the record they came from lives.
  std::string_view tag, level, flags;
};
template <typename Rec>
TagAccess Texts(const Rec* rec) {
  if (!rec) return {};
  return {rec->tag, rec->access, rec->second_access};
}

// Rewrites one part of a pattern against the corresponding part of the text.
void RewritePart(std::string& p, std::string_view t) {
  // Both lengths are taken before the rewrite. They stay right in the loop because a star, the
  // only thing that changes the length, also ends it.
  const std::size_t plen = p.size(), tlen = t.size();
  for (std::size_t k = 0; k < plen; ++k) {
    if (p[k] == '?') {
      // A '?' beyond the end of the text stays in the pattern, so a test for equality then fails.
      if (k < tlen) p[k] = t[k];
    } else if (p[k] == '*') {
      if (tlen > plen) {
        // The star takes the surplus of the text plus its own place: "AB*" against "ABCDE" takes 5
        // - 3 + 1 = 3 characters and becomes "ABCDE".
        std::string repl(t.substr(k, tlen - plen + 1));
        std::size_t after = k + 1;
        if (after < plen) {
          std::size_t next = k + tlen - plen + 1;
          if (next < tlen) p[after] = t[next];
        }
        p.replace(k, 1, repl);
      } else if (tlen == plen) {
        p[k] = t[k];
      } else if (k + 1 == plen) {
        // A closing star may stand for nothing: "ABC*" against "ABC" loses its star and is equal.
        p.erase(k, 1);
      }
      return;
    }
  }
}

void SplitAtFirstDot(std::string_view s, std::string& name, std::string& ext, bool& had_dot) {
  std::size_t dot = s.find('.');
  had_dot = dot != std::string_view::npos;
  name = std::string(had_dot ? s.substr(0, dot) : s);
  ext = had_dot ? std::string(s.substr(dot + 1)) : std::string();
}

bool MatchTypeAndValue(uint8_t type, const std::string& value, const AreaRec* area,
                       const DivisionRec* division, std::string_view file_name) {
  const TagAccess a = Texts(area);
  const TagAccess d = Texts(division);
  switch (type) {
    case kSelectArea: {
      std::string v = ExpandTagMacros(value, area, division), head, tail;
      // The last dot parts division from area: "NET.SUB.X" asks for division "NET.SUB" and area
      // "X". A value without a dot has an empty head, which fits only an empty or missing division
      // tag.
      SplitAtLastDot(v, head, tail);
      return MatchPattern(head, d.tag, "", false) && MatchPattern(tail, a.tag, "", false);
    }
    case kSelectGroup: {
      std::string v = ExpandTagMacros(value, area, division), head, tail;
      SplitAtLastDot(v, head, tail);
      // "NET.*" takes in the division "NET" itself as well as those below it, such as "NET.SUB";
      // the pattern alone would miss the first.
      if (tail == "*" && !head.empty())
        return MatchPattern(head, d.tag, "", false) || MatchPattern(head + ".*", d.tag, "", false);
      return MatchPattern(v, d.tag, "", false);
    }
    case kSelectFile:
      return !file_name.empty() && MatchPattern(value, file_name, "", true);
    case kSelectAreaAcs:
      return MatchAccessPattern(ExpandTagMacros(value, area, division), a.level, a.flags);
    case kSelectGroupAcs:
      return MatchAccessPattern(ExpandTagMacros(value, area, division), d.level, d.flags);
    default:
      return false;
  }
}

std::string LevelDisplay(std::string_view level, std::string_view flags) {
  // The first character keeps its case and later capitals become small, while the flags stay as
  // they are: "SYSOP" with "AB" gives "Sysop/AB".
  std::string out(level);
  for (std::size_t i = 1; i < out.size(); ++i)
    if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] + 32);
  if (!flags.empty()) {
    out += '/';
    out += flags;
  }
  return CutText(out);
}

}  // namespace

ParsedSelection ParseSelection(const std::string& line, int& pos) {
  ParsedSelection result;
  std::string word = CutWordUpper(line, pos);
  result.negated = word == "NOT";
  if (result.negated) word = CutWordUpper(line, pos);
  for (const TypeWord& tw : kTypeWords)
    if (word == tw.word) result.type = tw.type;
  // A missing type word ends the run here too, before any value is read.
  if (result.type == kSelectNone) HaltRun(ExitCode::kUnknownSelection);
  result.value = ReadSelectionValue(line, pos);
  return result;
}

std::string ReadSelectionValue(const std::string& line, int& pos) {
  std::string first = CutWordUpper(line, pos);
  if (first.empty()) return first;
  // The second word is read only to see whether a range goes on. "A .. B", "A ..B" and "A.. B" all
  // become "A..B"; otherwise the position returns to here, so the next word is left for the
  // caller.
  int after_first = pos;
  std::string second = CutWordUpper(line, pos);
  if (second == "..") {
    std::string third = CutWordUpper(line, pos);
    return CutText(first + ".." + third);
  }
  if (second.size() >= 2 && second.compare(0, 2, "..") == 0) return CutText(first + second);
  if (first.size() >= 2 && first.compare(first.size() - 2, 2, "..") == 0 && !second.empty())
    return CutText(first + second);
  pos = after_first;
  return first;
}

bool MatchWildcard(std::string& pattern, std::string_view text, bool file_name_mode) {
  if (pattern.empty() && text.empty()) return true;
  if (pattern.empty()) return false;
  // An empty text fits only a lone star; "?" does not match it.
  if (text.empty()) return pattern == "*";
  if (!file_name_mode) {
    RewritePart(pattern, text);
    return pattern == text;
  }
  std::string pname, pext, tname, text_ext;
  bool pattern_dot = false, text_dot = false;
  // Name and extension are matched apart, so "*.*" fits "README" (the second star is erased) but
  // "*" does not fit "README.TXT", whose extension has no counterpart.
  SplitAtFirstDot(pattern, pname, pext, pattern_dot);
  SplitAtFirstDot(text, tname, text_ext, text_dot);
  RewritePart(pname, tname);
  RewritePart(pext, text_ext);
  bool match = pname == tname && pext == text_ext;
  pattern = pattern_dot ? pname + "." + pext : pname + pext;
  return match;
}

bool MatchPattern(std::string_view pattern, std::string_view text, std::string_view prefix,
                  bool file_name_mode) {
  std::string subject(text);
  if (!file_name_mode && !prefix.empty()) subject = CutText(std::string(prefix) + "." + subject);
  std::size_t range = pattern.find("..");
  if (file_name_mode || range == std::string_view::npos) {
    // MatchWildcard changes its pattern, and the caller's must stay usable for the next text.
    std::string copy(pattern);
    return MatchWildcard(copy, subject, file_name_mode);
  }
  std::string spaced(pattern);
  spaced.replace(range, 2, " ");
  int pos = 1;
  std::string low = CutWordUpper(spaced, pos);
  std::string high = CutWordUpper(spaced, pos);
  // These calls serve only to fill the wildcards of both bounds from the subject; their results do
  // not matter. "A*..C*" against "B12" gives the bounds "A12" and "C12".
  MatchWildcard(low, subject, false);
  MatchWildcard(high, subject, false);
  // The bounds may stand in either order, and both ends belong to the range.
  if (CompareDotted(low, high) <= 0)
    return CompareDotted(low, subject) <= 0 && CompareDotted(subject, high) <= 0;
  return CompareDotted(high, subject) <= 0 && CompareDotted(subject, low) <= 0;
}

bool MatchAccessPattern(std::string_view pattern, std::string_view level,
                        std::string_view flags) {
  std::size_t slash = pattern.find('/');
  std::string level_pattern(pattern.substr(0, slash));
  std::string flag_pattern;
  if (slash != std::string_view::npos) {
    flag_pattern = std::string(pattern.substr(slash + 1));
    // Stars must be filled in before the flags are compared letter by letter: "*" against "ABC"
    // becomes "ABC", whereas a star left standing would be looked up as a flag.
    MatchWildcard(flag_pattern, flags, false);
  }
  return MatchPattern(level_pattern, level, "", false) && MatchFlagPattern(flag_pattern, flags);
}

bool MatchFlagPattern(std::string_view flag_pattern, std::string_view flags) {
  if (!flag_pattern.empty() && flag_pattern[0] == '/') flag_pattern.remove_prefix(1);
  // Without flags nothing was rewritten, so the star is still there and is accepted here. An empty
  // flag pattern, in turn, fits only empty flags.
  if (flags.empty()) return flag_pattern.empty() || flag_pattern == "*";
  if (flag_pattern.empty()) return false;
  // One common flag is enough: "XB" fits "ABC" through the B.
  for (char c : flag_pattern)
    if (c == '?' || flags.find(c) != std::string_view::npos) return true;
  return false;
}

std::string ExpandTagMacros(std::string_view value, const AreaRec* area,
                            const DivisionRec* division) {
  std::string v(value);
  auto replace_all = [&v](std::string_view macro, std::string_view by) {
    std::size_t from = 0;
    for (;;) {
      int at = IndexOfTextNoCase(std::string_view(v).substr(from), macro);
      if (at < 0) break;
      v.replace(from + static_cast<std::size_t>(at), macro.size(), by);
      // The search goes on behind the inserted tag, so a tag that contains the macro itself cannot
      // keep the loop running.
      from += static_cast<std::size_t>(at) + by.size();
    }
    CutTextInPlace(v);
  };
  replace_all("{GTag}", Texts(division).tag);
  replace_all("{ATag}", Texts(area).tag);
  return v;
}

void SplitAtLastDot(std::string_view text, std::string& head, std::string& tail) {
  std::size_t dot = text.rfind('.');
  if (dot == std::string_view::npos) {
    head.clear();
    tail = std::string(text);
  } else {
    head = std::string(text.substr(0, dot));
    tail = std::string(text.substr(dot + 1));
  }
}

bool IsPlainSelection(uint8_t flags) { return (flags & kSelectionNot) == 0; }
bool IsNegatedSelection(uint8_t flags) { return (flags & kSelectionNot) != 0; }

bool MatchSelectionItem(const SelectionList& list, std::size_t& cursor, const AreaRec* area,
                        const DivisionRec* division, std::string_view file_name,
                        SelectionPredicate predicate) {
  // The cursor moves on whether or not the item matches, and must be below the list's size on
  // entry.
  const SelectionItemRec& item = list[cursor++];
  return predicate(item.flags) &&
         MatchTypeAndValue(item.type, item.value, area, division, file_name);
}

bool MatchItemWithFileMask(const SelectionList& list, std::size_t& cursor,
                           const AreaRec* area, const DivisionRec* division,
                           std::string_view file_name, SelectionPredicate predicate) {
  const SelectionItemRec& item = list[cursor];
  bool mask_matches = MatchPattern(item.parameter, file_name, "", true);
  // Evaluated even when the mask failed, because this call moves the cursor; a short-circuit would
  // leave it on the same item. The empty file name keeps FILE items from matching here.
  bool item_matches = MatchSelectionItem(list, cursor, area, division, "", predicate);
  return mask_matches && item_matches;
}

int MatchSelectionList(const SelectionList& list, const AreaRec* area,
                       const DivisionRec* division, std::string_view file_name) {
  int result = 1;
  // The cursors are not reset between rounds, so each matching NOT item cancels one plain match.
  // With X, NOT Y and Z all matching, X is cancelled by Y, then Z finds no NOT left and the result
  // is 0, a match. An empty list, or one of NOT items only, gives 1.
  std::size_t plain = 0, negated = 0;
  while (result == 1 && plain < list.size()) {
    while (plain < list.size()) {
      if (MatchSelectionItem(list, plain, area, division, file_name, IsPlainSelection)) {
        result = 0;
        break;
      }
    }
    while (result == 0 && negated < list.size())
      if (MatchSelectionItem(list, negated, area, division, file_name, IsNegatedSelection))
        result = 1;
  }
  return result;
}

std::string TranslateUserLevel(const UserLevelList& list, std::string_view level,
                               std::string_view flags, const AreaRec* area,
                               const DivisionRec* division) {
  std::size_t plain = 0, negated = 0;
  auto item_matches = [&](const UserLevelRec& item, SelectionPredicate predicate) {
    return predicate(item.flags) && MatchTypeAndValue(item.type, item.value, area, division, "");
  };
  while (plain < list.size()) {
    const UserLevelRec& item = list[plain++];
    if (!item_matches(item, IsPlainSelection)) continue;
    bool cancelled = false;
    // As in MatchSelectionList, a NOT item used up here is not tested again for later plain items.
    while (!cancelled && negated < list.size())
      cancelled = item_matches(list[negated++], IsNegatedSelection);
    if (cancelled) continue;
    std::size_t slash = item.level.find('/');
    std::string level_pattern = item.level.substr(0, slash);
    std::string flag_pattern;
    if (slash != std::string::npos) {
      flag_pattern = item.level.substr(slash + 1);
      MatchWildcard(flag_pattern, flags, false);
    }
    // An item that selects the area but not this level and flags lets the search go on to the next
    // one.
    if (MatchPattern(level_pattern, level, "", false) && MatchFlagPattern(flag_pattern, flags))
      return item.text.empty() ? LevelDisplay(level, flags) : item.text;
  }
  // Nothing fitted: the raw level is given, with the slash even when there are no flags.
  return CutText(std::string(level) + "/" + std::string(flags));
}

std::string GetAreaFullTag(const AreaRec* area, const DivisionRec* division) {
  if (!area) return {};
  if (!division || division->tag.empty()) return area->tag;
  return CutText(division->tag + "." + area->tag);
}

int CompareFileNames(std::string_view a, std::string_view b) {
  if (a.empty()) return -1;
  if (b.empty()) return 1;
  // Name parts first, then the rest from the first dot on: the same order as bytes compared one
  // by one, where the first dot ranks below every byte and the end of a text below the dot.
  // Up to a difference both texts are alike, so they pass their first dot together.
  bool past_dot = false;
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x == y) {
      past_dot = past_dot || x == '.';
      continue;
    }
    // Plain byte order would put "AB-1.ZIP" before "AB.ZIP", since '-' is below '.'; here the
    // shorter name part comes first. Later dots compare as ordinary bytes.
    if (!past_dot && x == '.') return -1;
    if (!past_dot && y == '.') return 1;
    return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}
