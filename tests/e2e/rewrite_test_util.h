// A small file base in an installation folder for the FILES.BBS rewrite tests: the output-list
// tests' base, whose configuration always ends with one output list.
#pragma once

#include <string>

#include "e2e/list_test_util.h"

class SmallBase : public ListBase {
 public:
  SmallBase() = default;

  // TABULON.CFG: the log, the area file, the lines given and one output list.
  void Config(const std::string& lines) const {
    ListBase::Config(lines + "FILELIST ALL.TXT ALL All files\r\nEND FILELIST\r\n");
  }
};
