// A small file base in an installation folder for the FILES.BBS rewrite tests: the output-list
// tests' base, whose configuration always ends with one output list.
#pragma once

#include <string>

#include "e2e/list_test_util.h"

// The text with every run of blanks and line breaks made one blank: a description as a reader
// sees it, however its lines are broken.
inline std::string Words(const std::string& text) {
  std::string words;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\r' || c == '\n';
    if (!blank) {
      words += c;
    } else if (!words.empty() && words.back() != ' ') {
      words += ' ';
    }
  }
  if (!words.empty() && words.back() == ' ') words.pop_back();
  return words;
}

class SmallBase : public ListBase {
 public:
  SmallBase() = default;

  // TABULON.CFG: the log, the area file, the lines given and one output list.
  void Config(const std::string& lines) const {
    ListBase::Config(lines + "FILELIST ALL.TXT ALL All files\r\nEND FILELIST\r\n");
  }
};

// The area UTIL in FILES, one line "*.ZIP" standing for A1.ZIP (of 2001) and B2.ZIP (of 2020),
// and the configuration lines given.
inline void WildcardLineBase(const SmallBase& base, const std::string& config) {
  base.Config(config);
  base.Areas(SmallBase::Area("UTIL", "FILES"));
  base.File("FILES/A1.ZIP", "one", "2001-01-01");
  base.File("FILES/B2.ZIP", "two", "2020-01-01");
  base.Write("FILES/FILES.BBS", "*.ZIP        Every archive\r\n");
}
